// Window states on a desktop without a tray (Qt's offscreen platform), memory, the alert pop-up.
#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSystemTrayIcon>

#include "gui/desktop/alert_popup.h"
#include "gui/desktop/window_docking.h"
#include "support/qt_wait.h"
#include "window_states_fixture.h"

namespace {

using namespace std::chrono_literals;

// The fixture is a base of the test, so each test gets its own window, menu, settings and recorded
// fields.
class WindowStatesTest : public testing::Test, protected WindowStatesFixture {};

TEST_F(WindowStatesTest, WithoutATrayTheWindowIsMinimisedNeverHidden) {
    // The offscreen platform must offer no tray, or the rest of the test would not exercise the
    // no-tray path.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        settings.SetInt(kTrayIconMode, mode);
        TrayWindowStates& s = Make();
        window.show();
        // Without a tray, every mode set in the settings is reported as 2.
        EXPECT_EQ(s.TrayMode(), 2);
        s.HideToTray();
        EXPECT_TRUE(s.IsWindowHidden());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isMinimized());
        EXPECT_FALSE(s.IsTrayIconVisible());
        EXPECT_TRUE(balloons.isEmpty());
        s.RestoreFromTray();
        EXPECT_FALSE(s.IsWindowHidden());
        EXPECT_FALSE(window.isMinimized());
        // A second hide and restore shows that the no-tray note is not repeated.
        s.HideToTray();
        s.RestoreFromTray();
        // Said once where a tray icon was wanted; "never" wants none.
        EXPECT_EQ(noTrayNotes,
                  mode == 2 ? QStringList()
                            : QStringList({"No system tray on this desktop: the window minimises "
                                           "to the taskbar instead."}));
        // Cleared and reset so that the next mode starts with no notes and a new states object,
        // and the window is hidden so show() applies again.
        noTrayNotes.clear();
        window.hide();
        states.reset();
    }
}

TEST_F(WindowStatesTest, MinimalMemoryModeTrimsOnlyWhileNothingShows) {
    int trims = 0;
    const struct {
        int memoryMode;
        bool optionsShown;
        int trims;
    } cases[] = {{0, false, 0}, {1, false, 1}, {1, true, 0}, {2, false, 0}};
    for (const auto& c : cases) {
        settings.SetInt(kInactiveMemoryUse, c.memoryMode);
        optionsVisible = c.optionsShown;
        trims = 0;
        TrayWindowStates& s = Make();
        // Connected before HideToTray so the trim it causes is counted; trims is zeroed for each
        // case.
        QObject::connect(&s, &TrayWindowStates::MemoryTrimmed, [&] { ++trims; });
        window.show();
        s.HideToTray();
        EXPECT_EQ(trims, c.trims) << c.memoryMode << " " << c.optionsShown;
        s.RestoreFromTray();
        states.reset();
    }
}

TEST_F(WindowStatesTest, TestAlertsCountUpReplaceByTagAndEmptyAfterALinkClick) {
    TrayWindowStates& s = Make();
    s.ShowTestAlert();
    AlertPopup& alert = s.Alerts();
    EXPECT_TRUE(alert.IsShowing());
    EXPECT_TRUE(alert.ShownText().startsWith("Alert number #1<br/><a href=\"beep\">configure</a>"));
    s.ShowTestAlert();
    EXPECT_TRUE(alert.ShownText().startsWith("Alert number #2"));
    EXPECT_EQ(alert.MessageCount(), 2);
    // A cleared WA_WState_Hidden means Qt holds the pop-up as shown.
    EXPECT_FALSE(alert.testAttribute(Qt::WA_WState_Hidden));
    EXPECT_TRUE(alert.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Bottom-right corner of the screen.
    const QRect screen = alert.screen()->availableGeometry();
    // The left edge right of the screen's centre and the top below it put the pop-up in the
    // bottom-right quarter.
    EXPECT_GT(alert.geometry().left(), screen.center().x());
    EXPECT_GT(alert.geometry().top(), screen.center().y());

    // A link hides it and, a moment later, the list is empty; nothing is opened.
    QString clicked;
    QObject::connect(&alert, &AlertPopup::LinkClicked, [&](const QString& l) { clicked = l; });
    // Emitting the label's signal stands in for a click, with no mouse event needed.
    emit alert.findChild<QLabel*>("AlertText")->linkActivated("beep");
    EXPECT_EQ(clicked, "beep");
    EXPECT_FALSE(alert.IsShowing());
    EXPECT_FALSE(alert.isVisible());
    // The messages are emptied after the pop-up hides, not at once, so the test waits for it.
    EXPECT_TRUE(WaitUntil([&] { return alert.MessageCount() == 0; }));
}

TEST_F(WindowStatesTest, AnAlertHidesItselfWhenAskedTo) {
    settings.SetBool(kAutoHideAlerts, true);  // after 1 s in this fixture
    TrayWindowStates& s = Make();
    s.ShowTestAlert();
    EXPECT_TRUE(s.Alerts().IsShowing());
    EXPECT_TRUE(WaitUntil([&] { return !s.Alerts().IsShowing(); }));
    EXPECT_FALSE(s.Alerts().isVisible());

    // Hiding the window to the tray closes and empties it.
    settings.SetBool(kAutoHideAlerts, false);
    window.show();
    s.ShowTestAlert();
    s.HideToTray();
    EXPECT_FALSE(s.Alerts().IsShowing());
    EXPECT_EQ(s.Alerts().MessageCount(), 0);
}

}  // namespace

namespace {

TEST(WindowDockingTest, ADockLiesAlongItsEdgeOverTheWholeEdgeOrCentred) {
    const QRect screen(0, 0, 1000, 800);
    const QSize window(300, 200);
    using D = WindowDocking;
    const struct {
        int place;
        bool fullSize;
        QRect dock;
    } cases[] = {
        {D::kLeft, true, {0, 0, 120, 800}},       {D::kRight, true, {880, 0, 120, 800}},
        {D::kTop, true, {0, 0, 1000, 90}},        {D::kBottom, true, {0, 710, 1000, 90}},
        {D::kRight, false, {880, 300, 120, 200}}, {D::kBottom, false, {350, 710, 300, 90}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D::DockRect(c.place, screen, window, 120, 90, c.fullSize), c.dock) << c.place;
    }
    // Never thicker than half the screen.
    EXPECT_EQ(D::DockRect(D::kLeft, screen, window, 5000, 90, true).width(), 500);
    // A work area with a panel on the left: the dock lies beside the panel.
    EXPECT_EQ(D::DockRect(D::kLeft, QRect(40, 0, 960, 800), window, 120, 90, true),
              QRect(40, 0, 120, 800));
}

}  // namespace
