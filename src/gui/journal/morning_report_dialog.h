#pragma once

#include <cstdint>

#include <QDialog>

#include "core/journal/journal_records.h"

class Clock;
class JournalStore;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The morning report: three questions about a night (heard a cue? became lucid? woke because of
// a cue?), each answered Yes or No or left open, and free dream notes. Save keeps the answers in
// the journal; Skip keeps a skipped report, so the night is not asked about again. Closing the
// window (Escape, the window manager) writes nothing.
//
// On a fair night (the cues drawn to play or be left out), the dialog says which kind of night it
// was once the report is kept, and from then on shows the answers without letting them change.
//
// Never modal: it is shown with show(), so no loop of its own holds the night or start-up.
// A journal that cannot be written is said in the dialog, which stays open with the answers.
class MorningReportDialog : public QDialog {
    Q_OBJECT

public:
    MorningReportDialog(JournalStore& journal, const Clock& clock, QWidget* parent = nullptr);

    // Shows the questions about `night`, filled in from its report when it has one.
    void ShowFor(const JournalNight& night);
    // The night the dialog asks about; 0 before the first ShowFor.
    int64_t NightId() const { return nightId_; }

signals:
    // A report (answered or skipped) was kept in the journal.
    void ReportKept();

private:
    void Save();
    void Skip();
    void Write(const MorningReport& report);
    // Shows the night's answers and what the report says of its kind; closed to change or not.
    void ShowNight();
    ReportAnswer Answer(const QButtonGroup* group) const;
    static void SetAnswer(QButtonGroup* group, ReportAnswer answer);

    JournalStore& journal_;
    const Clock& clock_;
    int64_t nightId_ = 0;
    JournalNight shown_;
    QLabel* night_;
    QButtonGroup* heardCue_;
    QButtonGroup* becameLucid_;
    QButtonGroup* wokeByCue_;
    QPlainTextEdit* notes_;
    QLabel* condition_;
    QLabel* error_;
    QPushButton* save_;
    QPushButton* skip_;
    QPushButton* close_;
};
