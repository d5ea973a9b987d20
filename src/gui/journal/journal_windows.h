#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "platform/clock/system_clock.h"

class Clock;
class JournalStore;
class MorningReportDialog;
class QWidget;
class Settings;
struct ProgressWindowModule;

// The dream journal's windows as the main window offers them: the morning report (asked for at
// the window's restore and at engage, and from the menu), the progress window and the export as
// CSV. Every window is non-modal and made at its first use.
//
// A journal that cannot be read or written never ends or blocks anything: what the user asked
// for from the menu says so in a message that does not wait (the report and progress windows
// within themselves); the report asked for by itself at a restore or engage stays quiet, since
// the night's own recording already reports the journal's trouble.
class JournalWindows : public QObject {
    Q_OBJECT

public:
    struct Context {
        // The windows' owner, and the parent of the messages.
        QWidget* window = nullptr;
        JournalStore& journal;
        Settings& settings;
        // Saves the settings to their file (the progress window's Apply).
        std::function<void()> saveSettings;
        // Whether the program is engaged now (the night being recorded is not asked about).
        std::function<bool()> isEngaged;
        // A line for the status bar.
        std::function<void(const QString&)> showStatus;
        // Where to write the CSV; an empty answer cancels. None asks with a save dialog.
        std::function<QString()> chooseCsvPath;
        // None: the wall clock.
        const Clock* clock = nullptr;
        // Loads the progress window's module, or gives null and the reason. None: the module
        // beside the executable.
        std::function<const ProgressWindowModule*(std::string& error)> loadProgressModule = nullptr;
    };

    explicit JournalWindows(Context context);
    ~JournalWindows() override;

    // At the window's restore and at engage: the morning report, when a night is due for one.
    // Each night is asked about at most once while the program runs; closing the dialog without
    // an answer leaves it to the menu (or the next start).
    void AskForReportIfDue();
    // "Morning report...": the latest night's report, new or to change.
    void ShowMorningReport();
    // "Progress...".
    void ShowProgress();
    // "Export journal as CSV...": every night, written in one piece (never half a file).
    void ExportCsv();

private:
    MorningReportDialog& ReportDialog();
    void ShowMessage(const QString& text);
    QString AskCsvPath();

    Context context_;
    SystemClock wallClock_;
    const Clock& clock_;
    int64_t lastAskedNight_ = 0;
    MorningReportDialog* report_ = nullptr;
    const ProgressWindowModule* progressModule_ = nullptr;
    QWidget* progress_ = nullptr;
};
