#include "gui/desktop/window_docking.h"

#include <QScreen>
#include <QWidget>

#include "gui/desktop/x11_desktop.h"

WindowDocking::WindowDocking(QWidget* window, Settings settings)
    : window_(window), settings_(std::move(settings)) {}

QRect WindowDocking::DockRect(int place, const QRect& screen, const QSize& window, int width,
                              int height, bool fullSize) {
    const bool vertical = place == kLeft || place == kRight;
    // A dock is never wider than half the screen, nor thinner than a few pixels.
    const int thickness =
        vertical ? qBound(16, width, screen.width() / 2) : qBound(16, height, screen.height() / 2);
    const int length = vertical
                           ? (fullSize ? screen.height() : qMin(window.height(), screen.height()))
                           : (fullSize ? screen.width() : qMin(window.width(), screen.width()));
    if (vertical) {
        const int x = place == kLeft ? screen.left() : screen.right() + 1 - thickness;
        return {x, screen.top() + (screen.height() - length) / 2, thickness, length};
    }
    const int y = place == kTop ? screen.top() : screen.bottom() + 1 - thickness;
    return {screen.left() + (screen.width() - length) / 2, y, length, thickness};
}

void WindowDocking::SetPlacement(int place) {
    if (place < kLeft || place > kFloating || place == place_ ||
        (place != kFloating && !settings_.allowed())) {
        return;
    }
    if (place == kFloating) {
        ReserveSpace(false);
        place_ = kFloating;
        if (floatRect_.isValid()) {
            window_->setGeometry(floatRect_);
        }
        return;
    }
    if (place_ == kFloating) {
        floatRect_ = window_->geometry();
    }
    place_ = place;
    settings_.setLastPlace(place);
    const QScreen* screen = window_->screen();
    if (screen == nullptr) {
        return;
    }
    window_->setGeometry(DockRect(place, screen->geometry(), window_->size(), settings_.dockWidth(),
                                  settings_.dockHeight(), settings_.fullSize()));
    ReserveSpace(settings_.dockMode() == 1);
}

void WindowDocking::Toggle() {
    SetPlacement(IsFloating() ? qBound(kLeft, settings_.lastPlace(), kBottom) : kFloating);
}

void WindowDocking::ReserveSpace(bool reserve) {
    // The strut is in X11's pixels, from the edge of the whole screen.
    const QRect dock = window_->geometry();
    const qreal scale = window_->devicePixelRatioF();
    SetDockStrut(window_, reserve ? place_ : -1,
                 QRect(dock.topLeft() * scale, dock.size() * scale));
}
