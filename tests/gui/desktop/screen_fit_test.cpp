// Fitting windows to the work area of a screen, title bar and frame included.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui/desktop/screen_fit.h"

namespace {

// Each case gives a client rectangle, its frame margins and a work area. The result is the client
// rectangle whose framed rectangle fits the area. With the 8, 32, 8, 8 frame, a client stored at
// 0, 0 moves to 8, 32 so that the title bar starts at the area's corner. On the second screen,
// 3000, 900 is clamped to x 2304 - 8 - 400 = 1896 and y 768 - 8 - 300 = 460.
TEST(ScreenFit, AClientAreaIsFittedWithItsFrameInsideTheWorkArea) {
    const QMargins frame(8, 32, 8, 8);
    const QMargins none;
    const QRect large(0, 0, 1280, 800);
    // 1280 x 800 at twice the scale.
    const QRect scaled(0, 0, 640, 400);
    // A second screen to the right, with a panel along its top.
    const QRect second(1280, 30, 1024, 738);
    // A client larger than the area shrinks to the area less the frame, 1280 - 16 by 800 - 40. The
    // minimum wins over the area: with 700 x 500 on a 640 x 400 area the size stays 700 x 500, and
    // only the frame's top-left is put at the area's corner.
    const QSize small(240, 160);
    const struct {
        const char* what;
        QRect client;
        QMargins frame;
        QRect area;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"stored on Wayland at 0, 0", {0, 0, 416, 340}, frame, large, small, {8, 32, 416, 340}},
        {"inside already", {100, 100, 300, 200}, frame, large, small, {100, 100, 300, 200}},
        {"past the bottom at twice the scale",
         {100, 70, 416, 340},
         frame,
         scaled,
         small,
         {100, 52, 416, 340}},
        {"larger than the screen", {10, 40, 2000, 900}, frame, large, small, {8, 32, 1264, 760}},
        {"minimum larger than the screen",
         {0, 0, 300, 200},
         frame,
         scaled,
         {700, 500},
         {8, 32, 700, 500}},
        {"past a second screen's edges",
         {3000, 900, 400, 300},
         frame,
         second,
         small,
         {1896, 460, 400, 300}},
        {"above a panel", {1400, 10, 400, 300}, frame, second, small, {1400, 62, 400, 300}},
        // Without a frame (a dock's own rectangle).
        {"frameless inside",
         {100, 100, 300, 200},
         none,
         {0, 30, 1024, 738},
         small,
         {100, 100, 300, 200}},
        {"frameless past right and bottom",
         {900, 700, 400, 300},
         none,
         {0, 30, 1024, 738},
         small,
         {624, 468, 400, 300}},
        {"frameless above and left",
         {-50, 0, 300, 200},
         none,
         {0, 30, 1024, 738},
         small,
         {0, 30, 300, 200}},
        {"frameless larger",
         {10, 40, 2000, 900},
         none,
         {0, 30, 1024, 738},
         small,
         {0, 30, 1024, 738}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitFramed(c.client, c.frame, c.area, c.minimum), c.fitted) << c.what;
    }
}

// The framed window's centre is put on the centre of over, and the framed rectangle is then pushed
// inside the area. For 600 x 400 over 1000, 0, 280, 300 the framed size is 616 x 440, centred at
// 1140, 150. Its right edge 1448 is pulled back to 1280 and its top -70 down to 0, giving the
// client 672, 32.
TEST(ScreenFit, AWindowIsCentredOnAnotherWithinTheWorkArea) {
    const QMargins frame(8, 32, 8, 8);
    const QRect area(0, 0, 1280, 800);
    const QSize minimum(240, 160);
    const struct {
        const char* what;
        QSize size;
        QRect over;
        QRect centred;
    } cases[] = {
        {"over a larger window", {300, 200}, {100, 100, 432, 380}, {166, 202, 300, 200}},
        {"over a window at the right edge", {600, 400}, {1000, 0, 280, 300}, {672, 32, 600, 400}},
        {"over a smaller window", {600, 400}, {400, 300, 200, 100}, {200, 162, 600, 400}},
    };
    for (const auto& c : cases) {
        const QRect centred = CentreFramed(c.size, c.over, frame, area, minimum);
        EXPECT_EQ(centred, c.centred) << c.what;
        // The framed result, not only the client, must lie inside the area for every case.
        EXPECT_TRUE(area.contains(centred.marginsAdded(frame))) << c.what;
    }
}

// A window never placed by the program opens over the window it belongs to; one placed off the
// screen is brought back with room for its title bar.
TEST(ScreenFit, WindowsOpenOverTheirOwnerAndOnTheScreen) {
    // The real primary screen is used, so the owner is placed relative to its work area rather
    // than at fixed coordinates.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left() + 40, area.top() + 60, 420, 320);
    owner.show();
    QWidget window(&owner, Qt::Window);
    window.resize(200, 150);
    FitToScreen(&window);
    window.show();
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint centre = window.geometry().marginsAdded(FrameMarginsOf(&window)).center();
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 2)
        << centre.x() << "," << centre.y() << " over " << ownerCentre.x() << "," << ownerCentre.y();

    QWidget lost;
    // Far to the right of and above the work area, with no owner to centre on.
    lost.setGeometry(area.right() + 500, area.top() - 300, 300, 200);
    FitToScreen(&lost);
    EXPECT_TRUE(area.contains(lost.geometry().marginsAdded(FrameMarginsOf(&lost))))
        << lost.geometry().x() << "," << lost.geometry().y();
    EXPECT_GT(lost.geometry().top(), area.top());  // the title bar's room
}

}  // namespace
