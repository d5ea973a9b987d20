// A signal ends the program whatever window is open: every event loop ends, also those of
// dialogs that would not close, and the settings are saved on the way out.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/engine/night_engine.h"
#include "core/util/stop_request.h"
#include "gui/main_window/exit_signals.h"
#include "gui/main_window/main_window.h"
#include "gui/update/whats_new_dialog.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_system_paths.h"
#include "support/qt_wait.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

// Runs a dialog's event loop with a signal on its way: SIGTERM is raised from within the loop.
int ExecWithSignal(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
    return dialog.exec();
}

class ExitOnSignalTest : public testing::Test {
protected:
    ExitOnSignalTest() {
        std::filesystem::create_directories(program + "Sounds/Chimes");
        std::filesystem::create_directories(program + "Sounds/Messages");
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        paths.executable = program + "somnicue";
        paths.folders[ShellFolder::Personal] = dir.file("Documents");
    }
    ~ExitOnSignalTest() override {
        window.reset();
        engine.reset();
        ClearStopRequest();
    }

    void Start() {
        engine =
            std::make_unique<NightEngine>(NightServices{paths, audio, messages, autostart, clock});
        window = std::make_unique<MainWindow>(*engine, environment);
        ASSERT_TRUE(window->SetUp());
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return engine->StartupComplete(); }));
    }

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeClock clock{1797118200};
    MainWindowEnvironment environment;
    std::unique_ptr<NightEngine> engine;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ExitOnSignalTest, ASignalEndsEveryEventLoopWhateverDialogIsOpen) {
    // Without a parent, as the program makes them: such a window can refuse the application's
    // quit request.
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        // No close box, and Escape and the window manager's close do nothing.
        {"the what's-new dialog",
         [] {
             WhatsNewDialog dialog({"", "", "", false, "Update", "A new version", "Better"},
                                   [](const std::string&) {});
             ExecWithSignal(dialog);
         }},
        {"a message box",
         [] {
             QMessageBox box(QMessageBox::Information, "Somnicue", "Text", QMessageBox::Ok);
             ExecWithSignal(box);
         }},
        // A dialog that opens another, and one more after the signal: each returns.
        {"nested dialogs",
         [] {
             QDialog outer;
             QTimer::singleShot(0, &outer, [&outer] {
                 QDialog inner(&outer);
                 ExecWithSignal(inner);
                 QDialog later(&outer);
                 later.exec();
             });
             outer.exec();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        engine->CurrentSettings().SetInt(kFirstEpisodeMinutes, 77);
        ExitSignals exitSignals;
        ASSERT_TRUE(exitSignals.IsActive());
        QObject::connect(&exitSignals, &ExitSignals::ExitRequested, window.get(),
                         [this] { window->ExitOnSignal(); });
        bool returned = false;
        QTimer::singleShot(0, window.get(), [&] {
            c.open();
            returned = true;
        });
        // Only bounds a failing case: without the signal's effect the dialog would wait forever.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(returned);
        EXPECT_TRUE(engine->ExitRequested());
        EXPECT_NE(ReadFile(config + "Somnicue.ini").find("NumberEditFirstEpisodeMinutes.Value=77"),
                  std::string::npos);
        window.reset();
        engine.reset();
        ClearStopRequest();
    }
}

}  // namespace
