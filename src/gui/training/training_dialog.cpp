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

TrainingDialog::TrainingDialog(const Services& services, QWidget* parent, int tickIntervalMs)
    : QDialog(parent),
      session_(services.clock, services.settings, services.night, services.journal),
      settings_(services.settings),
      timer_(new QTimer(this)) {
    setObjectName("TrainingDialog");
    setWindowTitle("Pre-sleep training");
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Train your mind to notice tonight's cue. Lie down as you will sleep and press Start. "
        "You will hear tonight's chime and message; each time, do a reality check, think \"I am "
        "dreaming\" and press Done (or Space).");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* lengthRow = new QHBoxLayout;
    minutes_ = new QSpinBox;
    minutes_->setObjectName("NumberEditTrainingMinutes");
    minutes_->setRange(static_cast<int>(kTrainingMinutes.entry().minValue),
                       static_cast<int>(kTrainingMinutes.entry().maxValue));
    minutes_->setAccessibleName("Length of the training in minutes");
    lengthRow->addWidget(minutes_);
    lengthRow->addWidget(new QLabel("minutes"), 1);
    layout->addLayout(lengthRow);

    start_ = new QPushButton("&Start");
    start_->setObjectName("ButtonStart");
    layout->addWidget(start_);
    done_ = new QPushButton("&Done");
    done_->setObjectName("ButtonDone");
    done_->setAutoDefault(false);
    done_->setMinimumHeight(96);  // easy to hit in the dark
    QFont big = done_->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    done_->setFont(big);
    layout->addWidget(done_);
    step_ = new QLabel;
    step_->setObjectName("LabelStep");
    step_->setWordWrap(true);
    layout->addWidget(step_);
    rounds_ = new QLabel;
    rounds_->setObjectName("LabelRounds");
    layout->addWidget(rounds_);
    cancel_ = new QPushButton;
    cancel_->setObjectName("ButtonCancel");
    cancel_->setAutoDefault(false);
    layout->addWidget(cancel_, 0, Qt::AlignRight);

    // Space and Enter confirm wherever the focus is, but only while a session runs: the keys
    // must never reach Cancel, which would end the training of a sleeper feeling for the key.
    confirmKeys_ = new QAction(this);
    confirmKeys_->setShortcuts(
        {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    confirmKeys_->setShortcutContext(Qt::WindowShortcut);
    addAction(confirmKeys_);

    timer_->setInterval(tickIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TrainingDialog::Tick);
    connect(start_, &QPushButton::clicked, this, &TrainingDialog::Start);
    connect(done_, &QPushButton::clicked, this, &TrainingDialog::Confirm);
    connect(confirmKeys_, &QAction::triggered, this, &TrainingDialog::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &TrainingDialog::reject);
    connect(minutes_, &QSpinBox::valueChanged, this,
            [this](int value) { settings_.SetInt(kTrainingMinutes, value); });
    listenerId_ = settings_.AddListener([this](std::string_view control) {
        if (control == kTrainingMinutes.control()) {
            ShowPlannedMinutes();
        }
    });
    ShowPlannedMinutes();
    ShowState();
}

TrainingDialog::~TrainingDialog() {
    settings_.RemoveListener(listenerId_);
    session_.Cancel();
}

void TrainingDialog::ShowPlannedMinutes() {
    const QSignalBlocker quiet(minutes_);
    minutes_->setValue(static_cast<int>(settings_.Int(kTrainingMinutes)));
}

void TrainingDialog::Start() {
    refusal_.clear();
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
    if (!session_.Running()) {
        timer_->stop();
    }
    ShowState();
}

void TrainingDialog::Confirm() {
    session_.Confirm();
    ShowState();
}

void TrainingDialog::reject() {
    timer_->stop();
    session_.Cancel();
    ShowState();
    QDialog::reject();
}

void TrainingDialog::ShowState() {
    const bool running = session_.Running();
    minutes_->setEnabled(!running);
    start_->setEnabled(!running);
    done_->setEnabled(running);
    confirmKeys_->setEnabled(running);
    cancel_->setText(running ? "&Cancel" : "C&lose");
    step_->setText(StepText());
    const TrainingRecord& record = session_.Record();
    rounds_->setText(session_.CurrentStep() == Step::NotStarted
                         ? QString()
                         : QString("Rounds: %1, confirmed: %2")
                               .arg(record.roundsPlayed)
                               .arg(record.roundsConfirmed));
}

QString TrainingDialog::StepText() const {
    if (!refusal_.isEmpty()) {
        return refusal_;
    }
    const auto round = session_.Record().roundsPlayed;
    switch (session_.CurrentStep()) {
        case Step::NotStarted:
            return "Choose the length and press Start.";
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
            break;
    }
    QString text;
    switch (session_.HowItEnded()) {
        case TrainingSession::Ending::Completed:
            text = "Training complete.";
            break;
        case TrainingSession::Ending::NightEngaged:
            text = "Training ended: the night was engaged.";
            break;
        case TrainingSession::Ending::Cancelled:
        case TrainingSession::Ending::None:
            text = "Training cancelled.";
            break;
    }
    if (!session_.JournalProblem().empty()) {
        text += " The journal could not keep this session: " +
                QString::fromStdString(session_.JournalProblem());
    }
    return text;
}
