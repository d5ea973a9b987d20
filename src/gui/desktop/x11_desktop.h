#pragma once

#include <QRect>

class QWidget;

// What the window states need from an X11 desktop, through the EWMH properties window managers
// and taskbars share. On other platforms (Wayland) these do nothing and answer "no".

// True when the program runs on X11.
bool IsX11Desktop();

// Adds or removes _NET_WM_STATE_SKIP_TASKBAR (and _SKIP_PAGER) on the window: the window manager
// is asked when the window is mapped, the property set when it is not (made first when the window
// has none yet). Answers false when not on X11.
bool SetSkipTaskbarState(QWidget* window, bool skip);

// Reserves the space of a dock at an edge (0 left, 1 top, 2 right, 3 bottom; -1 none) with
// _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, rect being the dock on the root window.
bool SetDockStrut(QWidget* window, int edge, const QRect& rect);

// The active window of another program (_NET_ACTIVE_WINDOW on the root window): its rectangle on
// the screen and whether it asks to be full screen. valid is false when there is no active window,
// it is one of ours, it is the desktop, or the desktop is not X11.
struct ForegroundWindow {
    bool valid = false;
    QRect rect;
    bool fullScreenState = false;
};
ForegroundWindow ActiveForeignWindow(const QWidget* own);

// Whether a window covers its whole monitor: at least as wide and as high as the monitor less one
// pixel, on a monitor of more than 10 pixels each way.
bool CoversMonitor(const QRect& window, const QRect& monitor);
