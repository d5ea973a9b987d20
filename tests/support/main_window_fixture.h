#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/main_window/main_window_parts.h"
#include "support/night_fixture.h"
#include "support/qt_wait.h"

// The night fixture shown in the main window with its desktop parts, as the program starts it.
class MainWindowFixture : public NightFixture {
public:
    ~MainWindowFixture() { window.reset(); }  // the window before the night it shows

    // Makes the night and its window (after `prepare` changed the settings), sets them up and
    // shows the window; start-up completes on its deferred timer.
    void Start(const std::function<void(Settings&)>& prepare = {}) {
        window.reset();
        MakeEngine();
        window = MakeMainWindow(*engine, environment);
        if (prepare) {
            prepare(engine->CurrentSettings());
        }
        ASSERT_TRUE(window->SetUp());
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return engine->StartupComplete(); }));
    }

    MainWindowEnvironment environment;
    std::unique_ptr<MainWindow> window;
};
