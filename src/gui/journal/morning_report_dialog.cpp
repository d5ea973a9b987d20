/*
 * A non-modal dialog asks three yes/no questions about one journal night, takes dream notes, and
 * saves or skips that night's report in the JournalStore. ShowFor keeps a copy of the night, and
 * ShowNight fills the form from its report. When ReportClosedToChange says the night can no longer
 * change, ShowNight locks everything and offers only Close. Save and Skip build a MorningReport
 * for Write, which stores it, redraws or hides the dialog and emits ReportKept.
 */
#include "gui/journal/morning_report_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/journal/journal_store.h"
#include "core/journal/morning_report_rules.h"
#include "core/util/clock.h"
#include "core/util/time_text.h"

namespace {

// The button ids of each question's group are the answers' numbers.
QButtonGroup* AddQuestion(QGridLayout* grid, QDialog* dialog, const char* name,
                          const char* question) {
    // Each question appends a row: the question in column 0, Yes in column 1, No in column 2.
    // Object names join name and caption, as in HeardCueYes.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(question, dialog), row, 0);
    auto* group = new QButtonGroup(dialog);
    group->setObjectName(name);
    int column = 1;
    for (const auto& [answer, caption] :
         {std::pair{ReportAnswer::Yes, "Yes"}, std::pair{ReportAnswer::No, "No"}}) {
        auto* button = new QRadioButton(caption, dialog);
        button->setObjectName(QString(name) + caption);
        // "Yes" alone tells a screen reader's user nothing: the question comes with it.
        button->setAccessibleName(QString(question) + " " + caption);
        group->addButton(button, static_cast<int>(answer));
        grid->addWidget(button, row, column++);
    }
    return group;
}

// "The night engaged on Saturday December 12, 2026 at 11:00pm: 2 cues.", the date in the style of
// the event history; what it held as NightCountText says. The time and the number are bound with
// no-break spaces, so "2 cues." never wraps alone.
QString NightText(const JournalNight& night) {
    // The text is split at its last " at ", and the 4 characters skipped after it are that
    // separator.
    const std::string engaged = DateText(night.night.engagedAt, true, true);
    const size_t at = engaged.rfind(" at ");
    const QString date = QString::fromStdString(engaged.substr(0, at));
    const QString time = QString::fromStdString(engaged.substr(at + 4));
    const QString bind(QChar(0x00A0));
    QString count = QString::fromStdString(NightCountText(night));
    // Only the first space becomes a no-break space, so "2 cues" keeps its number and word
    // together.
    count.replace(count.indexOf(' '), 1, bind);
    return "The night engaged on " + date + " at" + bind + time + ":" + bind + count + ".";
}

}  // namespace

MorningReportDialog::MorningReportDialog(JournalStore& journal, const Clock& clock, QWidget* parent)
    : QDialog(parent), journal_(journal), clock_(clock) {
    setObjectName("MorningReportDialog");
    setWindowTitle("Morning report");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    night_ = new QLabel(this);
    night_->setObjectName("NightText");
    night_->setWordWrap(true);
    layout->addWidget(night_);

    auto* grid = new QGridLayout;
    heardCue_ = AddQuestion(grid, this, "HeardCue", "Did you hear a cue?");
    becameLucid_ = AddQuestion(grid, this, "BecameLucid", "Did you become lucid?");
    wokeByCue_ = AddQuestion(grid, this, "WokeByCue", "Did a cue wake you?");
    layout->addLayout(grid);

    auto* notesLabel = new QLabel("Dream &notes:", this);
    layout->addWidget(notesLabel);
    notes_ = new QPlainTextEdit(this);
    notesLabel->setBuddy(notes_);
    notes_->setObjectName("DreamNotes");
    // Tab moves focus out of the notes instead of typing a tab; the label's &n mnemonic reaches
    // them through the buddy set above.
    notes_->setTabChangesFocus(true);
    // Stretch 1: the notes take the dialog's extra height.
    layout->addWidget(notes_, 1);

    condition_ = new QLabel(this);
    condition_->setObjectName("NightConditionText");
    condition_->setWordWrap(true);
    condition_->hide();
    layout->addWidget(condition_);

    error_ = new QLabel(this);
    error_->setObjectName("ReportErrorText");
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton("&Save", QDialogButtonBox::AcceptRole);
    save_->setObjectName("ButtonSave");
    skip_ = buttons->addButton("S&kip", QDialogButtonBox::RejectRole);
    skip_->setObjectName("ButtonSkip");
    skip_->setToolTip("Not today: this night is not asked about again");
    // Skip and Close share the reject role but each is wired to its own slot; Close only hides the
    // non-modal dialog through reject().
    close_ = buttons->addButton("&Close", QDialogButtonBox::RejectRole);
    close_->setObjectName("ButtonClose");
    connect(save_, &QPushButton::clicked, this, &MorningReportDialog::Save);
    connect(skip_, &QPushButton::clicked, this, &MorningReportDialog::Skip);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 360);
}

void MorningReportDialog::ShowFor(const JournalNight& night) {
    // The id and a copy of the night are kept for Save and Skip, and an earlier write's error is
    // hidden. Raising and activating brings an already open dialog to the front.
    nightId_ = night.night.id;
    shown_ = night;
    error_->hide();
    ShowNight();
    show();
    raise();
    activateWindow();
}

void MorningReportDialog::ShowNight() {
    night_->setText(NightText(shown_));
    // A skipped report is shown as an empty form, so answering later starts fresh.
    const MorningReport report =
        shown_.report.has_value() && !shown_.report->skipped ? *shown_.report : MorningReport{};
    SetAnswer(heardCue_, report.heardCue);
    SetAnswer(becameLucid_, report.becameLucid);
    SetAnswer(wokeByCue_, report.wokeByCue);
    notes_->setPlainText(QString::fromStdString(report.notes));

    // A closed night keeps its answers visible but disabled and read-only, and trades Save and
    // Skip for Close as the default button.
    const bool closed = ReportClosedToChange(shown_);
    for (QButtonGroup* group : {heardCue_, becameLucid_, wokeByCue_}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(!closed);
        }
    }
    notes_->setReadOnly(closed);
    condition_->setText(QString::fromStdString(NightConditionText(shown_)));
    condition_->setVisible(closed);
    save_->setVisible(!closed);
    skip_->setVisible(!closed);
    close_->setVisible(closed);
    save_->setDefault(!closed);
    close_->setDefault(closed);
    if (closed) {
        close_->setFocus();
    }
}

ReportAnswer MorningReportDialog::Answer(const QButtonGroup* group) const {
    const int id = group->checkedId();
    // checkedId is -1 with nothing checked; the other ids were given as the answers' numbers in
    // AddQuestion, so the cast gives the answer back.
    return id < 0 ? ReportAnswer::NotAnswered : static_cast<ReportAnswer>(id);
}

void MorningReportDialog::SetAnswer(QButtonGroup* group, ReportAnswer answer) {
    // An exclusive group keeps one button checked; none is checked only with it off.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        // An answer equal to no button's id leaves the group with nothing checked.
        button->setChecked(group->id(button) == static_cast<int>(answer));
    }
    group->setExclusive(true);
}

void MorningReportDialog::Save() {
    MorningReport report;
    report.nightId = nightId_;
    report.answeredAt = clock_.Now();
    report.heardCue = Answer(heardCue_);
    report.becameLucid = Answer(becameLucid_);
    report.wokeByCue = Answer(wokeByCue_);
    report.notes = notes_->toPlainText().toStdString();
    Write(report);
}

void MorningReportDialog::Skip() {
    MorningReport report;
    report.nightId = nightId_;
    report.answeredAt = clock_.Now();
    // Each write stamps the clock's time; a skip leaves the answers and notes at their defaults.
    report.skipped = true;
    Write(report);
}

void MorningReportDialog::Write(const MorningReport& report) {
    try {
        // On a JournalError nothing else changes: shown_ keeps its old report, the dialog stays
        // open with the message, and ReportKept is not emitted.
        journal_.SaveReport(report);
    } catch (const JournalError& error) {
        error_->setText(QString("The report could not be kept in the dream journal: %1")
                            .arg(QString::fromUtf8(error.what())));
        error_->show();
        return;
    }
    // The copy takes the saved report so that ReportClosedToChange judges the night in its new
    // state.
    shown_.report = report;
    if (ReportClosedToChange(shown_)) {
        ShowNight();  // stays open to say which kind of night it was
    } else {
        hide();
    }
    emit ReportKept();
}
