#pragma once

#include <QDialog>
#include <memory>

#include "core/training/training_session.h"

class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class Settings;

// "Pre-sleep training": the user picks the length (kept in the settings), presses Start and is
// guided through the session's rounds; a large "Done" button, Space or Enter confirms a round.
// The current step, the rounds and the time left show as text. Cancel, Escape and the window's
// close button cancel a running session. The dialog is not modal: the main window stays usable
// (engaging the night ends the training).
//
// In practice mode it shows the night's wake-back-to-bed practice round instead: a session the
// night owns and starts, with no length and no Start. Done, Space or Enter confirm the round, and
// Cancel, Escape or the close button cancel it; the dialog goes away once the round has ended,
// however it ended.
class TrainingDialog : public QDialog {
    Q_OBJECT

public:
    // Each service outlives the dialog; the night keeps the session in the journal.
    struct Services {
        const Clock& clock;
        TrainingNight& night;
        Settings& settings;
    };

    explicit TrainingDialog(const Services& services, QWidget* parent = nullptr,
                            int tickIntervalMs = 250);
    // Practice mode, over the night's practice session (which outlives the dialog).
    explicit TrainingDialog(TrainingSession& practice, QWidget* parent = nullptr,
                            int tickIntervalMs = 250);
    // Cancels a running training, so that it is written down and its sounds stop; the night's
    // practice is the night's to end.
    ~TrainingDialog() override;

    // Practice mode: the night has started its practice round; the dialog follows it, in front.
    void ShowPractice();

    // The tick timer's work; public so tests can step without waiting.
    void Tick();
    QTimer* TickTimer() const { return timer_; }

    void reject() override;

private:
    // The controls; the length and Start only for a training.
    void Build(int tickIntervalMs);
    void Start();
    void Confirm();
    // After the session may have ended: the timer stops, and a practice's dialog goes away.
    void FollowEnd();
    void ShowState();
    void ShowPlannedMinutes();
    QString StepText() const;
    QString EndingText() const;

    // The training's own session; none in practice mode.
    std::unique_ptr<TrainingSession> ownSession_;
    TrainingSession& session_;
    // The training's settings (its length); none in practice mode.
    Settings* settings_;
    int listenerId_ = 0;
    QTimer* timer_;
    QSpinBox* minutes_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* done_;
    QPushButton* cancel_;
    QAction* confirmKeys_;
    QLabel* step_;
    QLabel* rounds_;
    QLabel* timeLeft_;  // "Time left: 5:59" while a session runs
    // Why the last Start was refused, shown until the next one.
    QString refusal_;
};
