#pragma once

#include <QObject>
#include <memory>

class NightEngine;
class QWidget;
class TrainingDialog;

// Shows the night's wake-back-to-bed practice as it starts: the training dialog in practice
// mode, made anew and brought to the front each time. The dialog is a window of
// its own, so it shows while the main window hides in the tray. A child of the main window; the
// engine outlives it.
class NightPracticeWindow : public QObject {
    Q_OBJECT

public:
    NightPracticeWindow(NightEngine& engine, QWidget* window);
    // The engine stops showing its practice here; the dialog goes.
    ~NightPracticeWindow() override;
    NightPracticeWindow(const NightPracticeWindow&) = delete;
    NightPracticeWindow& operator=(const NightPracticeWindow&) = delete;

private:
    void Show();

    NightEngine& engine_;
    std::unique_ptr<TrainingDialog> dialog_;
};
