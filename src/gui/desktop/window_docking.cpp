/*
 * Lays a widget along an edge of its screen's work area, or lets it float, and on X11 reserves the
 * dock's space through SetDockStrut. SetPlacement does the work. When leaving floating it keeps
 * the window's rectangle and the work area, then sizes the dock with DockRect from the settings.
 * Undocking gives the kept rectangle back. The kept work area stays fixed while the window is
 * docked, even when it moves between edges.
 */
#include "gui/desktop/window_docking.h"

#include <QScreen>
#include <QWidget>

#include "core/config/settings.h"
#include "gui/desktop/screen_fit.h"
#include "gui/desktop/x11_desktop.h"

WindowDocking::WindowDocking(QWidget* window, Settings& settings)
    : window_(window), settings_(settings) {}

// Worked example: area (0,0,1920,1080), kRight, width 300, window 400x600, not full size:
// thickness 300, length 600, x = 1919+1-300 = 1620, y = (1080-600)/2 = 240, giving
// (1620,240,300,600).
QRect WindowDocking::DockRect(int place, const QRect& area, const QSize& window, int width,
                              int height, bool fullSize) {
    const bool vertical = place == kLeft || place == kRight;
    // A dock is never wider than half the area, nor thinner than a few pixels.
    const int thickness =
        vertical ? qBound(16, width, area.width() / 2) : qBound(16, height, area.height() / 2);
    const int length = vertical ? (fullSize ? area.height() : qMin(window.height(), area.height()))
                                : (fullSize ? area.width() : qMin(window.width(), area.width()));
    if (vertical) {
        const int x = place == kLeft ? area.left() : area.right() + 1 - thickness;
        return {x, area.top() + (area.height() - length) / 2, thickness, length};
    }
    const int y = place == kTop ? area.top() : area.bottom() + 1 - thickness;
    return {area.left() + (area.width() - length) / 2, y, length, thickness};
}

QRect WindowDocking::WorkArea() {
    // While docked, the area kept at docking wins. When floating, or with no area kept, it is the
    // screen's available geometry, and an empty rectangle when the window has no screen.
    if (place_ != kFloating && dockArea_.isValid()) {
        return dockArea_;
    }
    const QScreen* screen = window_->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void WindowDocking::SetFloatingRect(const QRect& rect) {
    if (!rect.isValid()) {
        return;
    }
    floatRect_ = rect;
    if (place_ == kFloating) {
        window_->setGeometry(rect);
    }
}

void WindowDocking::SetPlacement(int place) {
    if (place < kLeft || place > kFloating || (place == kFloating && place_ == kFloating) ||
        (place != kFloating && !settings_.Bool(kAllowDocking))) {
        return;
    }
    if (place == kFloating) {
        // Read before dockArea_ is cleared below, so it is the area the dock lay in.
        const QRect area = WorkArea();
        ReserveSpace(false);
        place_ = kFloating;
        dockArea_ = QRect();
        if (floatRect_.isValid()) {
            window_->setGeometry(area.isValid() ? FitFramed(floatRect_, FrameMarginsOf(window_),
                                                            area, window_->minimumSize())
                                                : floatRect_);
        }
        return;
    }
    if (place_ == kFloating) {
        floatRect_ = window_->geometry();
        dockArea_ = WorkArea();
    }
    place_ = place;
    settings_.SetInt(kLastPlace, place);
    // With no work area (no screen), the placement is recorded but the window is not moved.
    if (!dockArea_.isValid()) {
        return;
    }
    // A dock that is not full-sized takes the floating window's length along its edge.
    const QSize length = floatRect_.isValid() ? floatRect_.size() : window_->size();
    window_->setGeometry(
        DockRect(place, dockArea_, length, static_cast<int>(settings_.Int(kDockWidth)),
                 static_cast<int>(settings_.Int(kDockHeight)), settings_.Bool(kFullSizeDock)));
    // Only dock mode 1 reserves space; any other mode removes a strut left from before.
    ReserveSpace(settings_.Int(kDockMode) == 1);
}

void WindowDocking::Toggle() {
    SetPlacement(IsFloating() ? qBound(kLeft, static_cast<int>(settings_.Int(kLastPlace)), kBottom)
                              : kFloating);
}

void WindowDocking::ReserveSpace(bool reserve) {
    // The strut is in X11's pixels, from the edge of the whole screen.
    const QRect dock = window_->geometry();
    // Qt's geometry is in device-independent pixels: at a ratio of 2, a dock at (1620,240,300,600)
    // is sent as (3240,480,600,1200).
    const qreal scale = window_->devicePixelRatioF();
    SetDockStrut(window_, reserve ? place_ : -1,
                 QRect(dock.topLeft() * scale, dock.size() * scale));
}
