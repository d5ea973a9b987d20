// The desktop integration through the main window: keep-on-top and the options dialog, the
// volume mixer command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/engine/night_engine.h"
#include "gui/main_window/eliding_label.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_window.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_system_paths.h"
#include "support/qt_wait.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

class MainWindowDesktopTest : public testing::Test {
protected:
    MainWindowDesktopTest() {
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(program + "Sounds");
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        paths.executable = program + "somnicue";
        paths.folders[ShellFolder::Personal] = dir.file("Documents");
    }

    void Start(const std::string& options) {
        WriteFile(config + "Somnicue.ini", "[OptionsForm.rsPropSaver]\n" + options);
        engine =
            std::make_unique<NightEngine>(NightServices{paths, audio, messages, autostart, clock});
        window = std::make_unique<MainWindow>(*engine);
        ASSERT_TRUE(window->SetUp());
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return engine->StartupComplete(); }));
    }

    // The options dialog (a window of its own), made at its first opening.
    static OptionsWindow* Dialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<OptionsWindow*>(widget)) {
                return dialog;
            }
        }
        return nullptr;
    }

    bool OnTop() const { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void Click(const char* item) { window->findChild<QAction*>(item)->trigger(); }
    QString Status() const { return window->findChild<QLabel*>("StatusPanel")->text(); }

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeClock clock{1797118200};
    std::unique_ptr<NightEngine> engine;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowDesktopTest, KeepOnTopLeavesTheBandWhileTheOptionsDialogIsOpen) {
    Start("CheckBoxKeepOnTop.Checked=True\n");
    // Put in the band a moment after the window first shows.
    ASSERT_TRUE(WaitUntil([&] { return OnTop(); }));
    Click("MainMenuEditOptions");
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_TRUE(Dialog()->isVisible());
    EXPECT_FALSE(OnTop());
    Dialog()->hide();
}

TEST_F(MainWindowDesktopTest, TheVolumeMixerStartsOrTheStatusLineNamesThePackage) {
    const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    setenv("PATH", bin.c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    Start("");

    const int width = window->width();
    Click("OpenVolumeMixerMenuItem");
    EXPECT_TRUE(Status().contains("install the package pavucontrol")) << Status().toStdString();
    // Longer than the status line: shown with an ellipsis, whole in the tool tip, and the window
    // keeps its width.
    const auto* panel = window->findChild<ElidingLabel*>("StatusPanel");
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(panel->ShownText().endsWith(QChar(0x2026))) << panel->ShownText().toStdString();
    EXPECT_GT(panel->ShownText().size(), 10);
    EXPECT_EQ(panel->toolTip(), Status());
    EXPECT_EQ(window->width(), width);

    // A mixer on the PATH is started (this one leaves a mark).
    const std::string mark = dir.file("mixer-started");
    WriteFile(bin + "/pavucontrol", "#!/bin/sh\n: > '" + mark + "'\n");
    std::filesystem::permissions(bin + "/pavucontrol", std::filesystem::perms::owner_all);
    Click("OpenVolumeMixerMenuItem");
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(mark); }));
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
