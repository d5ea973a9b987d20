#pragma once

class QWidget;

// Keeps a top-level window wholly on the screen it opens on: a size or place kept from a larger
// screen (or the default size on a small, scaled screen) is shrunk to the work area, leaving room
// for the window manager's frame, and moved inside. The window's minimum size wins over the
// screen; windows keep theirs small enough for a 1024 x 600 screen, and at twice the scale on
// 1600 x 1000.
void FitToScreen(QWidget* window);
