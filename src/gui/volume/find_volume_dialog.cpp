/*
 * Guides the user to a volume they can just hear. Start resets the VolumeFinder with the current
 * cap, plays the first step at once and starts the step timer. Each tick plays the next, louder
 * chime until the finder has no step left. Heard stops the timer and the sound, asks the finder
 * for a proposal, and makes OK the enabled default button. OK, Cancel and Escape reach Finish
 * through accept and reject. FitToText runs after each text change and on show, width change and
 * font change.
 */
#include "gui/volume/find_volume_dialog.h"
#include "gui/desktop/screen_fit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

// The timer's parent is the dialog, so it goes with it. The step interval is 4000 ms unless the
// caller passes another.
FindVolumeDialog::FindVolumeDialog(Hooks hooks, QWidget* parent, int stepIntervalMs)
    : QDialog(parent), hooks_(std::move(hooks)), timer_(new QTimer(this)) {
    setObjectName("FindVolumeDialog");
    setWindowTitle("Find my volume");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Lie down as you will sleep, then press Start. The chime plays every few seconds, a "
        "little louder each time. Press \"I hear it\" (or Space) as soon as you hear it.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    start_ = new QPushButton("&Start");
    start_->setObjectName("ButtonStart");
    layout->addWidget(start_);
    heard_ = new QPushButton("I &hear it");
    heard_->setObjectName("ButtonHeard");
    heard_->setShortcut(QKeySequence(Qt::Key_Space));
    heard_->setMinimumHeight(96);  // easy to hit in the dark
    QFont big = heard_->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    heard_->setFont(big);
    // Disabled until Start, so there is no "heard" before any chime has played.
    heard_->setEnabled(false);
    layout->addWidget(heard_);
    level_ = new QLabel;
    level_->setObjectName("LabelLevel");
    level_->setWordWrap(true);
    layout->addWidget(level_);
    proposal_ = new QLabel;
    proposal_->setObjectName("LabelProposal");
    proposal_->setWordWrap(true);
    layout->addWidget(proposal_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);  // nothing to apply yet
    // The platform's own captions carry no access letter on every desktop.
    buttons_->button(QDialogButtonBox::Ok)->setText("&OK");
    buttons_->button(QDialogButtonBox::Cancel)->setText("&Cancel");
    layout->addWidget(buttons_);

    timer_->setInterval(stepIntervalMs);
    connect(timer_, &QTimer::timeout, this, &FindVolumeDialog::PlayNextStep);
    connect(start_, &QPushButton::clicked, this, &FindVolumeDialog::Start);
    connect(heard_, &QPushButton::clicked, this, &FindVolumeDialog::Heard);
    // The accept and reject overrides route both buttons into Finish.
    connect(buttons_, &QDialogButtonBox::accepted, this, &FindVolumeDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &FindVolumeDialog::reject);
}

FindVolumeDialog::~FindVolumeDialog() = default;

// Start may be pressed again after a run. Clearing the proposal and disabling OK keeps an earlier
// level from being applied, because Finish reads OK's enabled state as "a level was heard".
void FindVolumeDialog::Start() {
    // Without a cap hook the steps may rise to 100 percent.
    finder_.Start(hooks_.capPercent ? hooks_.capPercent() : 100);
    proposal_->clear();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    buttons_->button(QDialogButtonBox::Ok)->setDefault(false);
    heard_->setEnabled(true);
    heard_->setFocus();
    // The first chime plays now, not one interval later; at 4000 ms the user would otherwise wait
    // four seconds.
    PlayNextStep();
    timer_->start();
}

void FindVolumeDialog::PlayNextStep() {
    const std::optional<int> level = finder_.NextStep();
    // No value means no louder step fits under the cap. The steps end, and only a new Start goes
    // on.
    if (!level) {
        timer_->stop();
        heard_->setEnabled(false);
        level_->setText(
            "The loudest step has played (the volume cap ends the steps). Raise the cap or the "
            "volume of the sound output and start again.");
        FitToText();
        return;
    }
    level_->setText(QString("Playing the chime at %1\u00a0%").arg(*level));
    FitToText();
    // Each hook is optional; a missing one is skipped.
    if (hooks_.playChime) {
        hooks_.playChime(*level);
    }
}

void FindVolumeDialog::Heard() {
    // The timer stops first so no further step fires, then the chime that is playing is cut off.
    timer_->stop();
    heard_->setEnabled(false);
    if (hooks_.stopSounds) {
        hooks_.stopSounds();
    }
    const std::optional<VolumeFinder::Proposal> proposal = finder_.Propose();
    // With nothing to propose, OK stays disabled and the level text stays as it was.
    if (!proposal) {
        return;
    }
    level_->setText(
        QString("Stopped: you heard the chime at %1\u00a0%.").arg(proposal->chimePercent));
    // A number and its "%" are never split over two lines.
    proposal_->setText(QString("Chime volume %1\u00a0%, message volume %2\u00a0%, never louder "
                               "than %3\u00a0%. Press OK to use these.")
                           .arg(proposal->chimePercent)
                           .arg(proposal->messagePercent)
                           .arg(proposal->capPercent));
    // Someone lying in the dark presses Space, then Enter: Enter must apply what was found.
    QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
    ok->setEnabled(true);
    ok->setDefault(true);
    ok->setFocus();
    FitToText();
}

QString FindVolumeDialog::AppliedText(const VolumeFinder::Proposal& proposal) {
    // Equal chime and message levels share one figure. Chime 30, message 30 and cap 45 give
    // "Volumes set to 30 %, never louder than 45 %". Chime 30, message 40 and cap 55 give the
    // three-part sentence.
    if (proposal.chimePercent == proposal.messagePercent) {
        return QString("Volumes set to %1\u00a0%, never louder than %2\u00a0%.")
            .arg(proposal.chimePercent)
            .arg(proposal.capPercent);
    }
    return QString("Volumes set: chime %1\u00a0%, message %2\u00a0%, never louder than %3\u00a0%.")
        .arg(proposal.chimePercent)
        .arg(proposal.messagePercent)
        .arg(proposal.capPercent);
}

void FindVolumeDialog::FitToText() {
    // The minimum width is 44 average characters; at 7 px per character that is 308 px.
    setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    FitHeightToWrappedText(this);
}

void FindVolumeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitToText();
}

void FindVolumeDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only a width change alters the wrapping. The height change that FitToText itself makes does
    // not call it again.
    if (event->size().width() != event->oldSize().width()) {
        FitToText();  // narrower: more lines
    }
}

void FindVolumeDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A font change while the dialog is hidden waits for showEvent.
    if (event->type() == QEvent::FontChange && isVisible()) {
        FitToText();
    }
}

void FindVolumeDialog::Finish(int result) {
    timer_->stop();
    if (hooks_.stopSounds) {
        hooks_.stopSounds();
    }
    const std::optional<VolumeFinder::Proposal> proposal = finder_.Propose();
    // OK is enabled only after Heard found a proposal, and Start disables it again, so this tells
    // whether the current run was heard.
    const bool heard = buttons_->button(QDialogButtonBox::Ok)->isEnabled();
    // Cancel, Escape, and OK before any level was heard all apply nothing.
    if (result == Accepted && heard && proposal && hooks_.apply) {
        hooks_.apply(*proposal);
    }
    // This calls done, not QDialog::accept or reject; going through the overrides would come back
    // into Finish.
    done(result);
}
