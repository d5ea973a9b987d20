#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The colours of the program's own text views (the event history, the intro panel, the
// operations log) and charts under the desktop's palette. A light palette keeps the pale yellow
// of tool tips; a dark one (a dark desktop theme, chosen by people who open the program in a
// dark bedroom) gets a dark background with the same hint of warmth and a soft light text.
// Whether the palette is a dark one: its window background is darker than its text.
bool IsDarkPalette(const QPalette& palette);

// The base and text colours of the program's text views under `palette`.
QColor TextViewBase(const QPalette& palette);
QColor TextViewText(const QPalette& palette);

// Gives a text view those colours, from the application's palette.
void UseTextViewColours(QWidget* view);
