// The tray icon and window states on a private X server with a real (XEmbed) tray.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include "gui/desktop/alert_popup.h"
#include "gui/desktop/screen_fit.h"
#include "support/qt_wait.h"
#include "window_states_fixture.h"

namespace {

using namespace std::chrono_literals;

// Returns the xcb connection that Qt's X11 platform holds. The raw X calls below share it with Qt,
// so they reach the same server the widgets are on.
xcb_connection_t* X() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Interns with only_if_exists 0, so the atom is created when the server does not know it yet. The
// reply is allocated by xcb, hence free as the deleter.
xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(X(), xcb_intern_atom(X(), 0, strlen(name), name), nullptr), &free);
    return reply->atom;
}

// Reads up to 32 atoms of the window's _NET_WM_STATE. The value length is in bytes, so dividing by
// 4 gives the atom count, for example 8 bytes for two states.
std::vector<xcb_atom_t> WindowState(xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            X(), xcb_get_property(X(), 0, window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
            nullptr),
        &free);
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

class TrayTest : public testing::Test, protected WindowStatesFixture {
protected:
    // Queries the states object the fixture's Make() builds; the looping tests reset it so that
    // each pass builds a fresh one.
    bool Hidden() { return states->IsWindowHidden(); }
};

// Mode 0 shows the icon always, mode 1 only while hidden, and mode 2 never. Because mode 2 leaves
// no icon, hiding minimises the window there. Each pass ends by hiding the window and dropping the
// states, so the next mode starts from a new object that reads the new setting.
TEST_F(TrayTest, EachTrayModeShowsTheIconWhenItsRuleSays) {
    const struct {
        int mode;
        bool iconWhenShown;
        bool iconWhenHidden;
        bool hideMinimises;  // no icon to come back by: the taskbar button
    } cases[] = {{0, true, true, false}, {1, false, true, false}, {2, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        settings.SetInt(kTrayIconMode, c.mode);
        TrayWindowStates& s = Make();
        window.show();
        s.UpdateTrayIconVisibility();
        EXPECT_EQ(s.IsTrayIconVisible(), c.iconWhenShown);
        // The menu items are checked after aboutToShow, as an opening menu would see them.
        emit menu.aboutToShow();
        EXPECT_TRUE(hide->isEnabled());
        EXPECT_FALSE(restore->isEnabled());

        s.HideToTray();
        EXPECT_TRUE(Hidden());
        EXPECT_EQ(window.isVisible(), c.hideMinimises);
        EXPECT_EQ(window.isMinimized(), c.hideMinimises);
        EXPECT_EQ(s.IsTrayIconVisible(), c.iconWhenHidden);
        EXPECT_FALSE(hide->isEnabled());
        EXPECT_TRUE(restore->isEnabled());
        // Embedding in the tray is asynchronous, so the icon gets a nonzero geometry only once the
        // tray has taken it.
        if (c.iconWhenHidden) {
            // Really in the tray: embedded, with a place on the screen.
            EXPECT_TRUE(WaitUntil([&] { return s.TrayIcon()->geometry().width() > 0; }));
        }

        s.RestoreFromTray();
        EXPECT_FALSE(Hidden());
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(s.IsTrayIconVisible(), c.iconWhenShown);
        EXPECT_TRUE(hide->isEnabled());
        EXPECT_FALSE(restore->isEnabled());
        window.hide();
        states.reset();
    }
}

TEST_F(TrayTest, DoubleClickOnTheIconHidesAndRestores) {
    settings.SetInt(kTrayIconMode, 0);
    TrayWindowStates& s = Make();
    window.show();
    s.UpdateTrayIconVisibility();
    ASSERT_TRUE(s.IsTrayIconVisible());
    // Activations are emitted directly, as the tray would emit them on a click, without real
    // pointer input.
    emit s.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Hidden());
    emit s.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(Hidden());
    // A single click gives a hidden window back but never hides a shown one.
    emit s.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(Hidden());
    s.HideToTray();
    emit s.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(Hidden());
    // Every activation is also told (the sleeper's answer to a soft tone).
    EXPECT_EQ(activations, 4);
}

// Mode 1 keeps the icon hidden while the window shows, which the last part relies on. The
// kFirstMinimize flag stops repeats: once it is set, later hides and direct calls add no balloon.
TEST_F(TrayTest, TheFirstHideEverShowsTheHelloBalloonAndNoLaterOne) {
    settings.SetInt(kTrayIconMode, 1);
    TrayWindowStates& s = Make();
    window.show();
    s.HideToTray();
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(
        balloons[0].startsWith("Somnicue: Hello, it's me, Somnicue.\n I'm minimized down "
                               "here in the system tray.\n Double-click my icon"))
        << balloons[0].toStdString();
    EXPECT_TRUE(settings.Bool(kFirstMinimize));
    s.RestoreFromTray();
    s.HideToTray();
    s.RestoreFromTray();
    s.ShowFirstMinimizeBalloon();
    EXPECT_EQ(balloons.size(), 1);

    // Asked while the icon is hidden (mode 1, window shown): marked, never seen.
    settings.SetBool(kFirstMinimize, false);
    s.ShowFirstMinimizeBalloon();
    EXPECT_TRUE(settings.Bool(kFirstMinimize));
    EXPECT_EQ(balloons.size(), 1);
}

// Minimised by the window manager (its title-bar button): in modes 0 and 1 what "Hide form" does;
// in mode 2 the window stays minimised. Either way the tray items follow, also after a restore.
TEST_F(TrayTest, AWindowManagerMinimiseGoesToTheTrayAsHideFormDoes) {
    const struct {
        int mode;
        bool toTray;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        settings.SetInt(kTrayIconMode, c.mode);
        // Memory trimming is on and the first-minimise flag is cleared, so going to the tray shows
        // the balloon once and trims once. The alert shown before it must be gone afterwards.
        settings.SetInt(kInactiveMemoryUse, 1);
        settings.SetBool(kFirstMinimize, false);
        balloons.clear();
        TrayWindowStates& s = Make();
        int trims = 0;
        // trims is declared inside the loop body and the states are reset at its end, so s and its
        // connection are gone before the captured counter is.
        QObject::connect(&s, &TrayWindowStates::MemoryTrimmed, [&] { ++trims; });
        window.show();
        s.UpdateTrayIconVisibility();
        s.Alerts().ShowAlert("an alert", 1, AlertPopup::Kind::Default, 0);

        window.setWindowState(Qt::WindowMinimized);  // as the window manager reports it
        // The minimised state reaches the states object through window events, so the test waits
        // for the restore item to turn on.
        ASSERT_TRUE(WaitUntil([&] { return restore->isEnabled(); }));
        EXPECT_FALSE(hide->isEnabled());
        EXPECT_TRUE(Hidden());
        if (c.toTray) {
            EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }));  // no taskbar button
            EXPECT_TRUE(s.IsTrayIconVisible());
            EXPECT_TRUE(settings.Bool(kFirstMinimize));
            EXPECT_EQ(balloons.size(), 1);
            EXPECT_EQ(s.Alerts().MessageCount(), 0);
            EXPECT_EQ(trims, 1);
            s.RestoreFromTray();
        } else {
            EXPECT_TRUE(window.isVisible());
            window.setWindowState(Qt::WindowNoState);  // restored from the taskbar
        }
        EXPECT_FALSE(Hidden());
        EXPECT_TRUE(hide->isEnabled());
        EXPECT_FALSE(restore->isEnabled());
        window.hide();
        states.reset();
    }
}

TEST_F(TrayTest, TheToolTipNamesTheProgramAndTheStatusAndTheIconFollowsTheNight) {
    settings.SetInt(kTrayIconMode, 0);
    TrayWindowStates& s = Make();
    window.show();
    s.UpdateTrayIconVisibility();
    ASSERT_NE(s.TrayIcon(), nullptr);
    // Icons are compared as 16-pixel images, since QIcon has no equality that reflects what is
    // drawn.
    const auto shown = [&] { return s.TrayIcon()->icon().pixmap(16).toImage(); };
    const auto drawn = [&](TrayIconState state) { return s.IconFor(state).pixmap(16).toImage(); };
    EXPECT_NE(drawn(TrayIconState::Disengaged), drawn(TrayIconState::Engaged));
    EXPECT_NE(drawn(TrayIconState::Engaged), drawn(TrayIconState::Playing));

    for (TrayIconState state :
         {TrayIconState::Engaged, TrayIconState::Playing, TrayIconState::Disengaged}) {
        // iconState is the fixture value the states object draws from. Setting it before
        // SetTrayStatus lets that call pick the icon as well as the tooltip, which gains the
        // "Somnicue: " prefix.
        iconState = state;
        s.SetTrayStatus(QString("status %1").arg(static_cast<int>(state)));
        EXPECT_EQ(s.TrayIcon()->toolTip(),
                  QString("Somnicue: status %1").arg(static_cast<int>(state)));
        EXPECT_EQ(shown(), drawn(state));
    }
}

TEST_F(TrayTest, KeepOnTopLeavesTheBandForAFullScreenProgramAndTheOptionsDialog) {
    settings.SetBool(kKeepOnTop, true);
    TrayWindowStates& s = Make();
    window.show();
    // Waits for exposure, so the window exists on the server before its stacking is set.
    ASSERT_TRUE(WaitUntil([&] { return window.windowHandle()->isExposed(); }));
    s.ReAssertOnTop(false);
    EXPECT_TRUE(s.IsOnTop());

    // The options dialog opens: the window leaves the band while it shows.
    QDialog options;
    options.show();
    optionsVisible = true;
    s.ReAssertOnTop(false);
    EXPECT_FALSE(s.IsOnTop());
    options.hide();
    optionsVisible = false;
    s.ReAssertOnTop(false);
    EXPECT_TRUE(s.IsOnTop());

    // Another program's window covering the screen becomes the active one.
    xcb_connection_t* c = X();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A plain X window of the full screen size, created on the shared connection with no window
    // manager hints.
    const xcb_window_t player = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, player, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, player);
    // The active window is written on the root directly, as a window manager would publish it. The
    // flush makes the server hold it before ReAssertOnTop reads it back.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &player);
    xcb_flush(c);
    s.ReAssertOnTop(false);
    EXPECT_FALSE(s.IsOnTop());
    // "Even when docked" keeps it on top regardless.
    settings.SetBool(kOnTopEvenDocked, true);
    s.ReAssertOnTop(false);
    EXPECT_TRUE(s.IsOnTop());

    // A smaller window in front does not push it out.
    settings.SetBool(kOnTopEvenDocked, false);
    const uint32_t size[] = {400, 300};
    // Shrunk to 400 x 300, the window no longer covers the screen.
    xcb_configure_window(c, player, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    s.ReAssertOnTop(false);
    EXPECT_TRUE(s.IsOnTop());
    // The window is destroyed and the root's active window reset to none, so later tests on the
    // same server see no stale active window.
    xcb_destroy_window(c, player);
    const xcb_window_t none = XCB_WINDOW_NONE;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &none);
    xcb_flush(c);
}

TEST_F(TrayTest, HideFromTaskbarMarksTheWindowInModesZeroAndOneOnly) {
    settings.SetBool(kHideFromTaskbar, true);
    // Mode 2 has no tray icon, and the rule is not applied there even with kHideFromTaskbar on.
    settings.SetInt(kTrayIconMode, 2);
    TrayWindowStates& s = Make();
    window.show();
    s.ApplyTaskbarRule();
    EXPECT_FALSE(s.TaskbarHidden());

    settings.SetInt(kTrayIconMode, 0);
    s.ApplyTaskbarRule();
    EXPECT_TRUE(s.TaskbarHidden());
    EXPECT_TRUE(window.isVisible());
    // The state goes with the window when it comes back from the tray.
    s.HideToTray();
    s.RestoreFromTray();
    // _NET_WM_STATE is read only after exposure, once the window mapped again carries its state.
    ASSERT_TRUE(WaitUntil([&] { return window.windowHandle()->isExposed(); }));
    const auto state = WindowState(static_cast<xcb_window_t>(window.winId()));
    EXPECT_NE(std::find(state.begin(), state.end(), Atom("_NET_WM_STATE_SKIP_TASKBAR")),
              state.end());

    settings.SetBool(kHideFromTaskbar, false);
    s.ApplyTaskbarRule();
    EXPECT_FALSE(s.TaskbarHidden());
}

}  // namespace

namespace {

TEST_F(TrayTest, HideFromTaskbarHoldsForAWindowThatStartsHidden) {
    settings.SetBool(kHideFromTaskbar, true);
    settings.SetInt(kTrayIconMode, 0);
    TrayWindowStates& s = Make();
    // Applied before the window has ever been shown; the first RestoreFromTray maps it, and the
    // skip-taskbar state must be on the mapped window.
    s.ApplyTaskbarRule();
    ASSERT_TRUE(s.TaskbarHidden());
    s.RestoreFromTray();
    ASSERT_TRUE(WaitUntil([&] { return window.windowHandle()->isExposed(); }));
    const auto state = WindowState(static_cast<xcb_window_t>(window.winId()));
    EXPECT_NE(std::find(state.begin(), state.end(), Atom("_NET_WM_STATE_SKIP_TASKBAR")),
              state.end());
}

}  // namespace

namespace {

// Reads up to 12 cardinals of _NET_WM_STRUT_PARTIAL. When the property is absent, xcb answers with
// format 0, so an empty result means no space is reserved.
std::vector<uint32_t> Strut(xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(X(),
                               xcb_get_property(X(), 0, window, Atom("_NET_WM_STRUT_PARTIAL"),
                                                XCB_ATOM_CARDINAL, 0, 12),
                               nullptr),
        &free);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

TEST_F(TrayTest, TogglingDocksToTheLastEdgeReservingItsSpaceAndFloatsBack) {
    // kLastPlace names the edge the first toggle docks to.
    settings.SetInt(kLastPlace, WindowDocking::kRight);
    TrayWindowStates& s = Make();
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.windowHandle()->isExposed(); }));
    const QRect floating = window.geometry();

    s.ToggleDocking();
    EXPECT_EQ(s.Placement(), WindowDocking::kRight);
    // On the 1024 x 768 screen a right dock is 120 wide and full height, at x 904, y 0.
    EXPECT_EQ(window.geometry(), QRect(1024 - 120, 0, 120, 768));
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::vector<uint32_t> strut = Strut(id);
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[1], 120u);  // the right edge's reserved width
    // Index 7 is the right strut's end y in the EWMH order: 768 - 1 = 767 for a full-height dock.
    EXPECT_EQ(strut[7], 767u);

    s.ToggleDocking();
    EXPECT_EQ(s.Placement(), WindowDocking::kFloating);
    EXPECT_EQ(window.geometry(), floating);
    EXPECT_TRUE(Strut(id).empty());
    // placements records each placement the states object reports, in order.
    EXPECT_EQ(placements, (std::vector<int>{WindowDocking::kRight, WindowDocking::kFloating}));

    // Mode 0 docks without reserving the space.
    settings.SetInt(kDockMode, 0);
    s.SetPlacement(WindowDocking::kTop);
    // SetPlacement still stores the edge as the last place, even though mode 0 reserves nothing.
    EXPECT_EQ(settings.Int(kLastPlace), WindowDocking::kTop);
    EXPECT_TRUE(Strut(id).empty());

    // Without "Allow Docking" the window only floats.
    s.SetPlacement(WindowDocking::kFloating);
    settings.SetBool(kAllowDocking, false);
    s.ToggleDocking();
    // With docking off, both the toggle and an explicit left placement are ignored, and the window
    // keeps its floating rectangle.
    s.SetPlacement(WindowDocking::kLeft);
    EXPECT_EQ(s.Placement(), WindowDocking::kFloating);
    EXPECT_EQ(window.geometry(), floating);
}

// The desktop's work area as a window manager with a panel publishes it on the root window.
void SetWorkArea(const QRect& area) {
    // Writes one desktop's x, y, width and height as 32-bit cardinals on the root, or deletes the
    // property for a null rectangle. The flush sends it so that Qt can see it change.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X())).data->root;
    if (area.isNull()) {
        xcb_delete_property(X(), root, Atom("_NET_WORKAREA"));
    } else {
        const uint32_t value[4] = {static_cast<uint32_t>(area.x()), static_cast<uint32_t>(area.y()),
                                   static_cast<uint32_t>(area.width()),
                                   static_cast<uint32_t>(area.height())};
        xcb_change_property(X(), XCB_PROP_MODE_REPLACE, root, Atom("_NET_WORKAREA"),
                            XCB_ATOM_CARDINAL, 32, 4, value);
    }
    xcb_flush(X());
}

TEST_F(TrayTest, ADockStaysInTheWorkAreaKeepsItsPlaceOnReloadAndUndocksOntoTheScreen) {
    const QRect workArea(0, 30, 1024, 738);  // a panel of 30 pixels at the top
    SetWorkArea(workArea);
    // A destructor clears the work area even when an ASSERT below returns early, and its wait
    // keeps later tests from starting with the panel still counted.
    struct RestoreWorkArea {
        ~RestoreWorkArea() {
            SetWorkArea({});
            QScreen* screen = QGuiApplication::primaryScreen();
            EXPECT_TRUE(
                WaitUntil([&] { return screen->availableGeometry() == screen->geometry(); }));
        }
    } restoreWorkArea;
    settings.SetInt(kLastPlace, WindowDocking::kTop);
    TrayWindowStates& s = Make();
    window.setGeometry(100, 100, 300, 200);
    window.show();
    // Waits until Qt has taken up the new work area, since docking is measured against it.
    ASSERT_TRUE(WaitUntil([&] {
        return window.windowHandle()->isExposed() &&
               window.screen()->availableGeometry() == workArea;
    }));

    s.ToggleDocking();
    const QRect dock(0, 30, 1024, 90);  // below the panel, not over it
    EXPECT_EQ(window.geometry(), dock);
    const auto id = static_cast<xcb_window_t>(window.winId());
    ASSERT_EQ(Strut(id).size(), 12u);
    EXPECT_EQ(Strut(id)[2], 120u);  // from the screen's top edge: the panel and the dock

    // Settings loaded while docked: a new floating rectangle, the same edge. The dock stays.
    s.SetFloatingRect(QRect(900, 700, 400, 300));
    s.SetPlacement(WindowDocking::kTop);
    EXPECT_EQ(window.geometry(), dock);
    EXPECT_EQ(s.Placement(), WindowDocking::kTop);
    ASSERT_EQ(Strut(id).size(), 12u);

    // The undock puts the floating rectangle wholly inside the work area with its frame: here
    // against the area's bottom right corner.
    s.ToggleDocking();
    const QRect framed = window.geometry().marginsAdded(FrameMarginsOf(&window));
    EXPECT_EQ(window.geometry().size(), QSize(400, 300));
    // Placed at 900, 700, the framed window would pass the bottom right, so it is moved until that
    // corner meets 1023, 767, with the size unchanged.
    EXPECT_EQ(framed.bottomRight(), workArea.bottomRight());
    EXPECT_TRUE(workArea.contains(framed));
    EXPECT_TRUE(Strut(id).empty());
}

}  // namespace
