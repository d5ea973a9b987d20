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

#include "gui/main_window/eliding_label.h"
#include "gui/options/options_window.h"
#include "support/main_window_fixture.h"
#include "support/qt_wait.h"
#include "support/temp_dir.h"

namespace {

class MainWindowDesktopTest : public testing::Test, protected MainWindowFixture {
protected:
    MainWindowDesktopTest() { std::filesystem::create_directories(config); }

    void Start(const std::string& options) {
        WriteFile(config + "Somnicue.ini", "[OptionsForm.rsPropSaver]\n" + options);
        MainWindowFixture::Start();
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
