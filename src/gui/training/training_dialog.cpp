/*
 * The dialog runs in one of two modes, chosen by the constructor. In training mode it owns a
 * session built from the services, keeps the length in the settings and follows outside changes to
 * it. In practice mode it wraps the night's session and has no length or Start. The tick timer
 * drives Tick, while Done and the confirm keys drive Confirm. Both then pass through FollowEnd,
 * which redraws with ShowState and stops the timer once the session stops running. ShowState
 * derives every control's state and text from the session alone, so it is called after each
 * change.
 */
#include "gui/training/training_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/settings.h"
#include "core/config/settings_table.h"

using Step = TrainingSession::Step;

// ownSession_ is declared before session_, so it is built first and session_ can bind to it;
// reordering those members would bind session_ to an object not yet made.
TrainingDialog::TrainingDialog(const Services& services, QWidget* parent, int tickIntervalMs)
    : QDialog(parent),
      ownSession_(
          std::make_unique<TrainingSession>(services.clock, services.settings, services.night)),
      session_(*ownSession_),
      settings_(&services.settings),
      timer_(new QTimer(this)) {
    setObjectName("TrainingDialog");
    setWindowTitle("Pre-sleep training");
    Build(tickIntervalMs);
    // Only the training length matters here: changes to any other control are ignored. The
    // listener is removed in the destructor.
    listenerId_ = settings_->AddListener([this](std::string_view control) {
        if (control == kTrainingMinutes.control()) {
            ShowPlannedMinutes();
        }
    });
    // The blocker inside keeps this first fill from writing the same value back to the settings.
    ShowPlannedMinutes();
    ShowState();
}

// settings_ stays null and ownSession_ empty; those two nulls are what Build, ShowState and the
// texts test to tell practice mode apart.
TrainingDialog::TrainingDialog(TrainingSession& practice, QWidget* parent, int tickIntervalMs)
    : QDialog(parent), session_(practice), settings_(nullptr), timer_(new QTimer(this)) {
    setObjectName("PracticeDialog");
    setWindowTitle("Wake-back-to-bed practice");
    Build(tickIntervalMs);
    ShowState();
}

void TrainingDialog::Build(int tickIntervalMs) {
    const bool training = settings_ != nullptr;
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        training ? "Train your mind to notice tonight's cue. Lie down as you will sleep and press "
                   "Start. You will hear tonight's chime and message; each time, do a reality "
                   "check, think \"I am dreaming\" and press Done (or Space)."
                 : "Wake back to bed: one practice round with tonight's cue. When you hear the "
                   "chime and message, do a reality check, think \"I am dreaming\" and press Done "
                   "(or Space). Then go back to sleep.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    if (training) {
        auto* lengthRow = new QHBoxLayout;
        minutes_ = new QSpinBox;
        minutes_->setObjectName("NumberEditTrainingMinutes");
        // The spin box offers exactly the range of the stored setting.
        minutes_->setRange(static_cast<int>(kTrainingMinutes.entry().minValue),
                           static_cast<int>(kTrainingMinutes.entry().maxValue));
        minutes_->setAccessibleName("Length of the training in minutes");
        lengthRow->addWidget(minutes_);
        lengthRow->addWidget(new QLabel("minutes"), 1);
        layout->addLayout(lengthRow);

        start_ = new QPushButton("&Start");
        start_->setObjectName("ButtonStart");
        layout->addWidget(start_);
        connect(start_, &QPushButton::clicked, this, &TrainingDialog::Start);
        // Each change is stored at once. The settings then call the listener, whose
        // ShowPlannedMinutes sets the value with signals blocked, so no loop follows.
        connect(minutes_, &QSpinBox::valueChanged, this,
                [this](int value) { settings_->SetInt(kTrainingMinutes, value); });
    }
    done_ = new QPushButton("&Done");
    done_->setObjectName("ButtonDone");
    // Not auto-default, so Enter is left to the confirm shortcut rather than pressing a button
    // that has the focus.
    done_->setAutoDefault(false);
    done_->setMinimumHeight(96);  // easy to hit in the dark
    QFont big = done_->font();
    // Doubles the point size, for example 10 pt to 20 pt.
    big.setPointSizeF(big.pointSizeF() * 2);
    done_->setFont(big);
    layout->addWidget(done_);
    step_ = new QLabel;
    step_->setObjectName("LabelStep");
    step_->setWordWrap(true);
    layout->addWidget(step_);
    rounds_ = new QLabel;
    rounds_->setObjectName("LabelRounds");
    rounds_->setVisible(training);  // a practice is one round
    layout->addWidget(rounds_);
    timeLeft_ = new QLabel;
    timeLeft_->setObjectName("LabelTimeLeft");
    layout->addWidget(timeLeft_);
    cancel_ = new QPushButton;
    cancel_->setObjectName("ButtonCancel");
    cancel_->setAutoDefault(false);
    layout->addWidget(cancel_, 0, Qt::AlignRight);

    // Space and Enter confirm wherever the focus is, but only while a session runs: the keys
    // must never reach Cancel, which would end the training of a sleeper feeling for the key.
    confirmKeys_ = new QAction(this);
    confirmKeys_->setShortcuts(
        {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Window context: the keys fire wherever the focus is inside this dialog. ShowState enables
    // them only while the session runs.
    confirmKeys_->setShortcutContext(Qt::WindowShortcut);
    addAction(confirmKeys_);

    // At the default of 250 ms the session ticks four times a second. The timer is started only by
    // Start or by ShowPractice.
    timer_->setInterval(tickIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TrainingDialog::Tick);
    connect(done_, &QPushButton::clicked, this, &TrainingDialog::Confirm);
    connect(confirmKeys_, &QAction::triggered, this, &TrainingDialog::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &TrainingDialog::reject);
}

TrainingDialog::~TrainingDialog() {
    // settings_ is set exactly when ownSession_ is, so this test also guards the settings_
    // dereference.
    if (ownSession_) {
        settings_->RemoveListener(listenerId_);
        ownSession_->Cancel();
    }
}

void TrainingDialog::ShowPractice() {
    // The night may already have started the round, so the timer runs only for a running session.
    // An ended one just shows its state.
    if (session_.Running()) {
        timer_->start();
    }
    ShowState();
    show();
    raise();
    activateWindow();
    done_->setFocus();
}

void TrainingDialog::ShowPlannedMinutes() {
    const QSignalBlocker quiet(minutes_);
    minutes_->setValue(static_cast<int>(settings_->Int(kTrainingMinutes)));
}

void TrainingDialog::Start() {
    refusal_.clear();
    // A false return while the session is not running is read as the night being engaged. If the
    // session already runs, only the state is redrawn.
    if (!session_.Start(minutes_->value())) {
        if (!session_.Running()) {
            refusal_ = "The night is engaged: training comes before the night. Disengage to train.";
        }
        ShowState();
        return;
    }
    timer_->start();
    ShowState();
    done_->setFocus();
}

void TrainingDialog::Tick() {
    session_.Tick();
    FollowEnd();
}

void TrainingDialog::Confirm() {
    session_.Confirm();
    FollowEnd();
}

// Called after each tick and confirmation, so an ending caused by either is noticed within one
// step.
void TrainingDialog::FollowEnd() {
    ShowState();
    if (session_.Running()) {
        return;
    }
    timer_->stop();
    if (!ownSession_) {
        // Hidden, not destroyed: the practice window keeps the dialog until the next practice
        // replaces it.
        hide();  // the practice is over: back to sleep
    }
}

void TrainingDialog::reject() {
    // The timer stops first so that no tick reaches the cancelled session. ShowState then shows
    // its ending before the dialog hides.
    timer_->stop();
    session_.Cancel();
    ShowState();
    QDialog::reject();
}

void TrainingDialog::ShowState() {
    const bool running = session_.Running();
    if (ownSession_) {
        minutes_->setEnabled(!running);
        start_->setEnabled(!running);
    }
    done_->setEnabled(running);
    confirmKeys_->setEnabled(running);
    cancel_->setText(running ? "&Cancel" : "C&lose");
    step_->setText(StepText());
    const TrainingRecord& record = session_.Record();
    const int64_t left = session_.SecondsLeft();
    // Minutes and zero-padded seconds: 359 seconds left reads "5:59", 65 reads "1:05". The text
    // stays blank during Closing.
    timeLeft_->setText(
        running && session_.CurrentStep() != Step::Closing
            ? QString("Time left: %1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'))
            : QString());
    // Blank before the first start; afterwards the counts stay shown, also once the session has
    // ended.
    rounds_->setText(session_.CurrentStep() == Step::NotStarted
                         ? QString()
                         : QString("Rounds: %1, confirmed: %2")
                               .arg(record.roundsPlayed)
                               .arg(record.roundsConfirmed));
}

QString TrainingDialog::StepText() const {
    // A refusal overrides every step text until the next Start clears it.
    if (!refusal_.isEmpty()) {
        return refusal_;
    }
    // The count of rounds played so far is shown as the current round's number.
    const auto round = session_.Record().roundsPlayed;
    switch (session_.CurrentStep()) {
        case Step::NotStarted:
            return ownSession_ ? "Choose the length and press Start." : "No practice round now.";
        case Step::Opening:
            return "Listen to the instructions.";
        case Step::Cue:
            return QString("Round %1: tonight's chime and message.").arg(round);
        case Step::Prompt:
            return QString("Round %1: do a reality check. Think \"I am dreaming\".").arg(round);
        case Step::AwaitingConfirmation:
            return QString("Round %1: press Done (or Space) once you have done the reality check.")
                .arg(round);
        case Step::Pause:
            return "Rest. The next round comes soon.";
        case Step::Closing:
            return "The training is over. Good night.";
        case Step::Finished:
            // Finished falls through to the ending text.
            break;
    }
    return EndingText();
}

QString TrainingDialog::EndingText() const {
    // In practice mode only a completed round and a timed-out one have their own text;
    // NightEngaged and None read as cancelled.
    if (!ownSession_) {
        switch (session_.HowItEnded()) {
            case TrainingSession::Ending::Completed:
                return "Practice over. Sleep well.";
            case TrainingSession::Ending::TimeUp:
                return QString("Practice over: its %1 minutes have passed. Sleep well.")
                    .arg(session_.Record().plannedMinutes);
            case TrainingSession::Ending::Cancelled:
            case TrainingSession::Ending::NightEngaged:
            case TrainingSession::Ending::None:
                break;
        }
        return "Practice cancelled.";
    }
    // In training mode only Completed and NightEngaged have their own text; any other ending reads
    // as cancelled.
    switch (session_.HowItEnded()) {
        case TrainingSession::Ending::Completed:
            return "Training complete.";
        case TrainingSession::Ending::NightEngaged:
            return "Training ended: the night was engaged.";
        case TrainingSession::Ending::Cancelled:
        case TrainingSession::Ending::TimeUp:  // a practice's ending
        case TrainingSession::Ending::None:
            break;
    }
    return "Training cancelled.";
}
