#pragma once

class QWidget;

// Keeps a top-level window wholly on the screen it opens on: a size or place kept from a larger
// screen (or the default size on a small, scaled screen) is shrunk to the work area, leaving room
// for the window manager's frame, and moved inside. The window's minimum size wins over the
// screen; windows keep theirs small enough for a 1024 x 600 screen, and at twice the scale on
// 1600 x 1000.
void FitToScreen(QWidget* window);

// Makes a window tall enough for its wrapped texts at its current width and font: their height
// depends on the width, which a layout's minimum size does not follow by itself, so at a large
// font the texts would be drawn over the buttons. Call it when the window is shown, when its width
// or font changes, and when a wrapped text changes.
void FitHeightToWrappedText(QWidget* window);
