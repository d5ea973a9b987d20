/*
 * Drives a voice recorder from a dialog: the user picks an input, records, stops, plays, then
 * discards the take or keeps it under a name. A timer calls Poll every 50 ms. Poll reads the
 * recorder's status, fills the input list once the inputs are listed, and moves the level meter.
 * When the phase differs from the one last shown, Poll calls ShowPhase, which sets the enabled
 * buttons and the state text. Playing and stopping sounds, and reporting a kept message, go
 * through the caller's hooks, and each hook is called only when it is set.
 */
#include "gui/record/record_message_dialog.h"

#include <filesystem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/sound/recorded_message.h"
#include "gui/desktop/screen_fit.h"
#include "gui/record/named_combo_box.h"

namespace {

using Phase = RecorderStatus::Phase;

// The lowest level the meter shows, in dB; quieter readings sit at this value, and so does every
// phase except Recording.
constexpr int kMeterFloorDb = -60;

// One decimal, then a non-breaking space so the number and its unit never wrap apart: 3.14 becomes
// "3.1 s".
QString Seconds(double seconds) {
    return QString::number(seconds, 'f', 1) + "\u00a0s";
}

}  // namespace

RecordMessageDialog::RecordMessageDialog(VoiceRecorder& recorder, Hooks hooks, QWidget* parent)
    : QDialog(parent), recorder_(recorder), hooks_(std::move(hooks)), timer_(new QTimer(this)) {
    setObjectName("RecordMessageDialog");
    setWindowTitle("Record my own message");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Record the message the night will say to you, in your own voice. The pauses before and "
        "after it are cut, and it is kept as loud as the other sounds, so your volume settings "
        "hold for it too.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    input_ = new QComboBox;
    input_->setObjectName("ComboBoxInput");
    // Before anything asks how a screen reader sees it: as its label says, not as the input chosen.
    NameComboBox(*input_, "Input", "Inputs");
    // A disabled placeholder; ShowInputs clears it once the recorder has listed its inputs.
    input_->addItem("Looking for inputs...");
    input_->setEnabled(false);
    form->addRow("&Input:", input_);
    meter_ = new QProgressBar;
    meter_->setObjectName("LevelMeter");
    meter_->setRange(kMeterFloorDb, 0);
    meter_->setValue(kMeterFloorDb);
    meter_->setFormat("%v dB");
    meter_->setAccessibleName("Input level");
    form->addRow("Level:", meter_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    record_ = new QPushButton("&Record");
    record_->setObjectName("ButtonRecord");
    stop_ = new QPushButton("&Stop");
    stop_->setObjectName("ButtonStop");
    play_ = new QPushButton("&Play");
    play_->setObjectName("ButtonPlay");
    discard_ = new QPushButton("&Discard");
    discard_->setObjectName("ButtonDiscard");
    for (QPushButton* button : {record_, stop_, play_, discard_}) {
        // In a dialog, Enter presses an auto-default button that has the focus, so these four are
        // taken out of Enter's reach.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    state_ = new QLabel;
    state_->setObjectName("LabelRecordState");
    state_->setWordWrap(true);
    layout->addWidget(state_);

    auto* nameForm = new QFormLayout;
    name_ = new QLineEdit;
    name_->setObjectName("EditMessageName");
    // The line edit caps the length as the user types; KeepRecordedMessage still reports any other
    // problem with the name.
    name_->setMaxLength(static_cast<int>(kMaxMessageNameCharacters));
    nameForm->addRow("&Name:", name_);
    layout->addLayout(nameForm);
    problem_ = new QLabel;
    problem_->setObjectName("LabelNameProblem");
    problem_->setWordWrap(true);
    layout->addWidget(problem_);

    auto* box = new QDialogButtonBox;
    keep_ = box->addButton("&Keep", QDialogButtonBox::AcceptRole);
    keep_->setObjectName("ButtonKeep");
    box->addButton("&Close", QDialogButtonBox::RejectRole)->setObjectName("ButtonClose");
    layout->addWidget(box);

    connect(record_, &QPushButton::clicked, this, &RecordMessageDialog::Record);
    connect(stop_, &QPushButton::clicked, this, &RecordMessageDialog::Stop);
    connect(play_, &QPushButton::clicked, this, &RecordMessageDialog::Play);
    connect(discard_, &QPushButton::clicked, this, &RecordMessageDialog::Discard);
    connect(keep_, &QPushButton::clicked, this, &RecordMessageDialog::Keep);
    connect(box, &QDialogButtonBox::rejected, this, &RecordMessageDialog::reject);
    connect(timer_, &QTimer::timeout, this, &RecordMessageDialog::Poll);

    // The state and the name's problem take up to two lines; their room is kept, so the dialog
    // does not jump as they change.
    for (QLabel* label : {state_, problem_}) {
        label->setMinimumHeight(label->fontMetrics().lineSpacing() * 2);
    }
    // The width is sixty average characters, so the intro and state texts wrap to a readable line
    // length.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);

    // The inputs are asked for at once, but they are shown only when a later status reports them
    // as listed, which Poll checks.
    recorder_.FindInputs();
    ShowPhase(recorder_.Status());
    timer_->start(50);
}

RecordMessageDialog::~RecordMessageDialog() = default;

void RecordMessageDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The height is fitted after the base class's show, when the wrapped labels have their widths.
    FitHeightToWrappedText(this);
}

void RecordMessageDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only a change of width changes how many lines the labels wrap to, so a resize that changes
    // only the height is left alone.
    if (event->size().width() != event->oldSize().width()) {
        FitHeightToWrappedText(this);  // narrower: more lines
    }
}

// Close, Esc and the window's close button all end here.
void RecordMessageDialog::reject() {
    // A take not kept goes with the dialog.
    if (hooks_.stopSounds) {
        hooks_.stopSounds();
    }
    recorder_.Discard();
    // The timer is stopped so that Poll no longer reads the recorder while the dialog is hidden.
    timer_->stop();
    QDialog::reject();
}

void RecordMessageDialog::Poll() {
    const RecorderStatus status = recorder_.Status();
    ShowInputs(status);
    // The level is shown only while recording, and it is cut toward zero by the int cast and then
    // raised to the floor: -12.8 becomes -12, and -72.4 becomes -72 and then -60.
    meter_->setValue(status.phase == Phase::Recording
                         ? std::max(kMeterFloorDb, static_cast<int>(status.levelDb))
                         : kMeterFloorDb);
    if (status.phase == Phase::Recording) {
        // The elapsed time is written on every poll while recording, which is why ShowPhase leaves
        // the Recording text alone.
        state_->setText("Recording... " + Seconds(status.seconds) + " (at most " +
                        QString::number(kMaxRecordingSeconds) + "\u00a0s)");
    }
    // ShowPhase runs only when the phase changes, so the text it sets is not rewritten every 50
    // ms.
    if (status.phase != shownPhase_) {
        ShowPhase(status);
    }
}

void RecordMessageDialog::ShowInputs(const RecorderStatus& status) {
    // The list is filled only once, from the first status that has its inputs listed; any later
    // list is not read.
    if (inputsShown_ || !status.inputsListed) {
        return;
    }
    inputsShown_ = true;
    input_->clear();
    for (const RecordingInput& input : status.inputs) {
        input_->addItem(QString::fromStdString(input.name), QString::fromStdString(input.id));
        if (input.isDefault) {
            // If more than one input is marked as the default, the last of them stays current.
            input_->setCurrentIndex(input_->count() - 1);  // the sound server's choice
        }
    }
    // When there are no inputs the box stays empty and disabled, and ShowPhase then keeps Record
    // disabled as well.
    input_->setEnabled(!status.inputs.empty());
    // This call makes the buttons and text follow the newly known inputs even when the phase has
    // not changed.
    ShowPhase(status);
}

void RecordMessageDialog::ShowPhase(const RecorderStatus& status) {
    shownPhase_ = status.phase;
    // No input counts as present before the list is shown; otherwise the placeholder item would
    // enable Record.
    const bool haveInput = inputsShown_ && input_->count() > 0;
    // Starting counts as recording, so Stop is available while the input is still opening and
    // Record cannot start a second take.
    const bool recording = status.phase == Phase::Starting || status.phase == Phase::Recording;
    const bool ready = status.phase == Phase::Ready;
    // Record and the input choice are locked from Starting through Finishing; a Ready or Failed
    // take can be recorded over.
    record_->setEnabled(haveInput && !recording && status.phase != Phase::Finishing);
    input_->setEnabled(haveInput && !recording && status.phase != Phase::Finishing);
    stop_->setEnabled(recording);
    // Play, Discard and Keep need a finished take.
    play_->setEnabled(ready);
    discard_->setEnabled(ready);
    keep_->setEnabled(ready);
    switch (status.phase) {
        case Phase::Idle:
            state_->setText(haveInput ? "Choose the input and press Record, then speak."
                                      : "Looking for inputs...");
            break;
        case Phase::Starting:
            state_->setText("Opening the input...");
            break;
        case Phase::Recording:
            break;  // Poll shows the time
        case Phase::Finishing:
            state_->setText("Cutting the pauses and setting the loudness...");
            break;
        case Phase::Ready:
            // Any clipped samples replace the loudness line with a warning.
            if (status.clippedSamples > 0) {
                // Said before the take is kept: setting its loudness cannot undo the distortion.
                state_->setText(QString("Recorded %1, but the input was too loud: the recording "
                                        "is clipped and will sound distorted. Please record "
                                        "again softer, or turn the input's level down.")
                                    .arg(Seconds(status.seconds)));
            } else {
                state_->setText(QString("Recorded %1 at %2 LUFS. Play it, then keep it under a "
                                        "name or discard it.")
                                    .arg(Seconds(status.seconds))
                                    .arg(status.loudness, 0, 'f', 1));
            }
            break;
        case Phase::Failed:
            state_->setText(QString::fromStdString(status.error));
            break;
    }
}

void RecordMessageDialog::Record() {
    if (hooks_.stopSounds) {
        hooks_.stopSounds();
    }
    problem_->clear();
    std::error_code ignored;
    // With an error code, create_directories does not throw, and a folder that already exists is
    // not an error; the result is not checked here.
    std::filesystem::create_directories(hooks_.messagesFolder, ignored);
    // The input's id, which ShowInputs stored as the item's data, is passed rather than its
    // display name.
    recorder_.Start(input_->currentData().toString().toStdString(), TakePath());
    // Polling at once makes the buttons follow the new phase without waiting for the next timer
    // tick.
    Poll();
}

void RecordMessageDialog::Stop() {
    recorder_.Stop();
    Poll();
}

void RecordMessageDialog::Play() {
    if (hooks_.play) {
        hooks_.play(TakePath());
    }
}

void RecordMessageDialog::Discard() {
    if (hooks_.stopSounds) {
        hooks_.stopSounds();
    }
    recorder_.Discard();
    problem_->clear();
    Poll();
}

void RecordMessageDialog::Keep() {
    // Keep acts only on a Ready take, so a click that arrives after the phase has changed does
    // nothing.
    if (recorder_.Status().phase != Phase::Ready) {
        return;
    }
    if (hooks_.stopSounds) {
        hooks_.stopSounds();  // the take may be playing
    }
    std::string error;
    const std::string kept =
        KeepRecordedMessage(TakePath(), hooks_.messagesFolder, name_->text().toStdString(), error);
    // An empty path means the take was not kept: the error is shown under the name, and the focus
    // goes back to the name field so it can be corrected.
    if (kept.empty()) {
        problem_->setText(QString::fromStdString(error));
        name_->setFocus();
        return;
    }
    // The file name shown is worked out again from the name field, before the field is cleared.
    problem_->setText("Kept as \"" +
                      QString::fromStdString(MessageFileName(name_->text().toStdString())) +
                      "\" in your Messages folder.");
    name_->clear();
    recorder_.Discard();  // the take's file has moved: nothing is removed
    if (hooks_.kept) {
        hooks_.kept(kept);
    }
    // The poll then shows the recorder's phase after the discard.
    Poll();
}
