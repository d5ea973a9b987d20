/*
 * Chooses the colours for text views by comparing the lightness of the palette's window and text,
 * and writes them into a widget's Base and Text roles.
 */
#include "gui/desktop/night_look.h"

#include <QApplication>
#include <QWidget>

namespace {

// A dark brown-grey and a warm off-white: the tool tips' pale yellow, dimmed for the night.
constexpr QRgb kNightBase = 0x2b2620;
constexpr QRgb kNightText = 0xe8dcc0;

}  // namespace

// Equal lightness counts as light, so the tool-tip colours are used.
bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QColor TextViewBase(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(kNightBase) : palette.color(QPalette::ToolTipBase);
}

QColor TextViewText(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(kNightText) : palette.color(QPalette::ToolTipText);
}

// Reads the application's palette, not the view's, so the choice follows the desktop; the view
// keeps all its other roles.
void UseTextViewColours(QWidget* view) {
    const QPalette desktop = QApplication::palette();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, TextViewBase(desktop));
    palette.setColor(QPalette::Text, TextViewText(desktop));
    view->setPalette(palette);
}
