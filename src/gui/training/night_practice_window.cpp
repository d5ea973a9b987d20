#include "gui/training/night_practice_window.h"

#include <QWidget>

#include "core/engine/night_engine.h"
#include "gui/training/training_dialog.h"

NightPracticeWindow::NightPracticeWindow(NightEngine& engine, QWidget* window)
    : QObject(window), engine_(engine) {
    engine_.SetPracticeShown([this] { Show(); });
}

NightPracticeWindow::~NightPracticeWindow() {
    engine_.SetPracticeShown({});
}

void NightPracticeWindow::Show() {
    // A new window each time: window managers put a new window in front more readily than one
    // shown again.
    dialog_ = std::make_unique<TrainingDialog>(engine_.Practice());
    dialog_->ShowPractice();
}
