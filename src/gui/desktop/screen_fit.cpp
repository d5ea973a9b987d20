#include "gui/desktop/screen_fit.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// The frame a window manager draws around a window, before the window has one to measure.
constexpr int kFrameGuess = 8;
constexpr int kTitleBarGuess = 32;

}  // namespace

void FitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The frame's parts, measured once the window has a frame, guessed before.
    const bool framed = frame != inner;
    const int left = framed ? inner.left() - frame.left() : kFrameGuess;
    const int top = framed ? inner.top() - frame.top() : kTitleBarGuess;
    const int right = framed ? frame.right() - inner.right() : kFrameGuess;
    const int bottom = framed ? frame.bottom() - inner.bottom() : kFrameGuess;
    const QRect room = area.adjusted(left, top, -right, -bottom);
    const QSize size = inner.size().boundedTo(room.size()).expandedTo(window->minimumSize());
    if (!window->testAttribute(Qt::WA_Moved)) {
        // Never placed by the program: the window manager places it; only its size matters.
        if (size != inner.size()) {
            window->resize(size);
        }
        return;
    }
    const int x = qMax(room.left(), qMin(inner.left(), room.right() + 1 - size.width()));
    const int y = qMax(room.top(), qMin(inner.top(), room.bottom() + 1 - size.height()));
    const QRect fitted(x, y, size.width(), size.height());
    if (fitted != inner) {
        window->setGeometry(fitted);
    }
}

void FitHeightToWrappedText(QWidget* window) {
    QLayout* box = window->layout();
    box->activate();
    const int needed = box->totalHeightForWidth(window->width());
    if (needed > 0) {
        window->setMinimumHeight(needed);
        if (window->height() < needed) {
            window->resize(window->width(), needed);
        }
    }
}
