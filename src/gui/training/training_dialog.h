#pragma once

#include <QDialog>

#include "core/training/training_session.h"

class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class Settings;

// "Pre-sleep training": the user picks the length (kept in the settings), presses Start and is
// guided through the session's rounds; a large "Done" button, Space or Enter confirms a round.
// The current step and the rounds show as text, and so does a journal that could not keep the
// session. Cancel, Escape and the window's close button cancel a running session. The dialog is
// not modal: the main window stays usable (engaging the night ends the training).
class TrainingDialog : public QDialog {
    Q_OBJECT

public:
    // Each service outlives the dialog; a null journal records nothing.
    struct Services {
        const Clock& clock;
        TrainingNight& night;
        JournalStore* journal;
        Settings& settings;
    };

    explicit TrainingDialog(const Services& services, QWidget* parent = nullptr,
                            int tickIntervalMs = 250);
    // Cancels a running session, so that it is written down and its sounds stop.
    ~TrainingDialog() override;

    // The tick timer's work; public so tests can step without waiting.
    void Tick();
    QTimer* TickTimer() const { return timer_; }

    void reject() override;

private:
    void Start();
    void Confirm();
    void ShowState();
    void ShowPlannedMinutes();
    QString StepText() const;

    TrainingSession session_;
    Settings& settings_;
    int listenerId_ = 0;
    QTimer* timer_;
    QSpinBox* minutes_;
    QPushButton* start_;
    QPushButton* done_;
    QPushButton* cancel_;
    QAction* confirmKeys_;
    QLabel* step_;
    QLabel* rounds_;
    // Why the last Start was refused, shown until the next one.
    QString refusal_;
};
