/*
 * Computes and applies geometry that keeps a window and its frame inside one screen's work area.
 * FrameMarginsOf supplies the frame, and ScreenHolding picks the screen. FitFramed first clamps
 * the size and then the position. CentreFramed turns a centred frame into a client rectangle and
 * passes it to FitFramed. FitToScreen chains these for one window; FitHeightToWrappedText is
 * separate and only ever makes a window taller.
 */
#include "gui/desktop/screen_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The frame a window manager draws around a window, before the window has one to measure.
constexpr int kFrameGuess = 8;
// Only the top margin uses this; the other three sides use kFrameGuess.
constexpr int kTitleBarGuess = 32;

// The start of a span of `length` inside [low, high], at `start` where it fits; at `low` where it
// cannot fit at all.
int Inside(int start, int length, int low, int high) {
    // For [0, 199]: start 150 with length 100 gives min(150, 100) = 100, so the span ends at 199.
    // Length 300 gives min(150, -100) = -100, and max puts it at 0.
    return std::max(low, std::min(start, high + 1 - length));
}

}  // namespace

QMargins FrameMarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // Equal rectangles mean the window has no frame to measure yet, so the guess is used.
    if (frame == inner) {
        return {kFrameGuess, kTitleBarGuess, kFrameGuess, kFrameGuess};
    }
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QScreen* ScreenHolding(const QRect& rect) {
    QScreen* best = nullptr;
    // Starting at 0 means a screen sharing no area is never picked; on a tie the earlier screen in
    // the list is kept.
    long long most = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const long long shared = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (shared > most) {
            most = shared;
            best = screen;
        }
    }
    return best != nullptr ? best : QGuiApplication::primaryScreen();
}

QRect FitFramed(const QRect& client, const QMargins& frame, const QRect& area,
                const QSize& minimum) {
    const QRect room = area.marginsRemoved(frame);
    // Shrinking comes before growing, so the minimum wins over a smaller room. Inside then places
    // the rectangle at the room's left or top, which keeps the title bar on the area.
    const QSize size = client.size().boundedTo(room.size()).expandedTo(minimum);
    return {Inside(client.left(), size.width(), room.left(), room.right()),
            Inside(client.top(), size.height(), room.top(), room.bottom()), size.width(),
            size.height()};
}

QRect CentreFramed(const QSize& size, const QRect& over, const QMargins& frame, const QRect& area,
                   const QSize& minimum) {
    const QSize outer = size.grownBy(frame);
    // Example: frame 8 on each side, size 400 wide, over spanning 0 to 999. The outer width is
    // 416, so x = 0 + (1000 - 416) / 2 + 8 = 300.
    const QPoint corner(over.left() + (over.width() - outer.width()) / 2 + frame.left(),
                        over.top() + (over.height() - outer.height()) / 2 + frame.top());
    return FitFramed(QRect(corner, size), frame, area, minimum);
}

void FitToScreen(QWidget* window, const QWidget* owner) {
    if (window->isMaximized() || window->isFullScreen()) {
        return;
    }
    const QRect inner = window->geometry();
    const QMargins frame = FrameMarginsOf(window);
    if (owner == nullptr && window->parentWidget() != nullptr) {
        owner = window->parentWidget()->window();
    }
    // A window with an explicit position keeps it and is only pulled inside. Any other window is
    // centred.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    // A hidden or minimized owner cannot be seen, so the window is centred on the work area
    // instead.
    const bool overOwner = !placed && owner != nullptr && owner != window && owner->isVisible() &&
                           !owner->isMinimized();
    const QScreen* screen = placed      ? ScreenHolding(inner)
                            : overOwner ? ScreenHolding(owner->frameGeometry())
                                        : window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // A window the program never placed opens over the window it belongs to, or in the middle.
    const QRect fitted = placed
                             ? FitFramed(inner, frame, area, window->minimumSize())
                             : CentreFramed(inner.size(), overOwner ? owner->frameGeometry() : area,
                                            frame, area, window->minimumSize());
    // Skipping an unchanged geometry spares the window a needless move and resize.
    if (fitted != inner) {
        window->setGeometry(fitted);
    }
}

void FitHeightToWrappedText(QWidget* window) {
    QLayout* box = window->layout();
    // Activating first makes the layout measure its current contents.
    box->activate();
    const int needed = box->totalHeightForWidth(window->width());
    // A height of zero or less means the layout gave no answer, and the window is left alone.
    // Otherwise the minimum is raised and the window only grows, never shrinks.
    if (needed > 0) {
        window->setMinimumHeight(needed);
        if (window->height() < needed) {
            window->resize(window->width(), needed);
        }
    }
}
