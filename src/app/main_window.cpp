/*
 * Sets the main window's title and its starting size of 416 by 340.
 */
#include "app/main_window.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Somnicue");
    resize(416, 340);
}
