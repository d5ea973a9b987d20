#pragma once

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// The room a window manager's frame takes around a window's client area: measured once the window
// has a frame, guessed before (a title bar above, a thin border elsewhere), so that a window is
// placed with room for its title bar even before the frame is drawn.
QMargins FrameMarginsOf(const QWidget* window);

// The screen that holds most of `rect`, else the primary one; null only without any screen.
QScreen* ScreenHolding(const QRect& rect);

// A client rectangle moved and shrunk so that it lies with its frame inside `area` (a screen's
// work area): no larger than the area leaves room for, no smaller than `minimum`. Where even the
// minimum does not fit, the frame's top left corner stays inside, so the title bar can be reached.
QRect FitFramed(const QRect& client, const QMargins& frame, const QRect& area,
                const QSize& minimum);

// A client rectangle of `size` whose frame is centred on `over` (another window's frame), fitted
// to `area` as FitFramed fits.
QRect CentreFramed(const QSize& size, const QRect& over, const QMargins& frame, const QRect& area,
                   const QSize& minimum);

// Keeps a top-level window wholly on the screen it opens on, title bar and frame included: a size
// or place kept from a larger screen or from another platform (Wayland gives every window the
// place 0, 0), or the default size on a small, scaled screen, is shrunk to the work area and
// moved inside. A window the program never placed opens centred on `owner` (by default the window
// of its parent), or on the work area where that is not shown. The window's minimum size wins
// over the screen.
void FitToScreen(QWidget* window, const QWidget* owner = nullptr);

// Makes a window tall enough for its wrapped texts at its current width and font: their height
// depends on the width, which a layout's minimum size does not follow by itself, so at a large
// font the texts would be drawn over the buttons. Call it when the window is shown, when its width
// or font changes, and when a wrapped text changes.
void FitHeightToWrappedText(QWidget* window);
