// The main window as the night's view: event history, status line, engaged controls.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>

#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/line_list_view.h"
#include "gui/main_window/main_window.h"

namespace {

QString Qt8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void MainWindow::AddHistoryLine(const std::string& text) {
    // The history follows its newest line unless the user has scrolled up.
    controls_.eventHistory->AppendLine(text);
}

void MainWindow::SetStatusText(const std::string& text, bool paintNow) {
    const QString shown = Qt8(text);
    controls_.statusPanel->setText(shown);
    // The hint shows the whole text when the panel cuts it off.
    controls_.statusPanel->setToolTip(shown);
    controls_.statusBarPro->setToolTip(shown);
    windowStates_->SetTrayStatus(shown);
    if (paintNow) {
        // Painting only this label (not a full event pump) shows the text before the episode is
        // queued, without letting a click re-enter the trigger check halfway through.
        controls_.statusPanel->repaint();
    }
}

void MainWindow::Beep() {
    QApplication::beep();
}

void MainWindow::ShowSoundsEnded() {
    // The tray icon follows the night's state whenever its tool tip is set.
    windowStates_->SetTrayStatus(controls_.statusPanel->text());
}

void MainWindow::ShowEngaged(bool engaged) {
    // Showing the engine's state is not a click: the controls do not ask the engine again.
    QSignalBlocker boxBlocker(controls_.checkBoxEngage);
    QSignalBlocker itemBlocker(controls_.Action(Command::Engage));
    controls_.checkBoxEngage->setChecked(engaged);
    controls_.Action(Command::Engage)->setChecked(engaged);
}
