#include "gui/journal/journal_windows.h"

#include <limits>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

#include "core/config/atomic_file.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_store.h"
#include "core/journal/morning_report_rules.h"
#include "gui/journal/morning_report_dialog.h"
#include "gui/journal/progress_module.h"

JournalWindows::JournalWindows(Context context)
    : QObject(context.window),
      context_(std::move(context)),
      clock_(context_.clock != nullptr ? *context_.clock : wallClock_) {}

JournalWindows::~JournalWindows() = default;

MorningReportDialog& JournalWindows::ReportDialog() {
    if (report_ == nullptr) {
        report_ = new MorningReportDialog(context_.journal, clock_, context_.window);
        // An open progress window shows the new answers at once.
        connect(report_, &MorningReportDialog::ReportKept, this, [this] {
            if (progress_ != nullptr && progress_->isVisible()) {
                progressModule_->reload(progress_);
            }
        });
    }
    return *report_;
}

void JournalWindows::AskForReportIfDue() {
    if (report_ != nullptr && report_->isVisible()) {
        return;
    }
    const int64_t now = clock_.Now();
    std::optional<JournalNight> due;
    try {
        due = NightDueForReport(context_.journal.Nights(now - kReportLookBackSeconds, now + 1), now,
                                context_.isEngaged());
    } catch (const JournalError&) {
        return;
    }
    if (!due || due->night.id == lastAskedNight_) {
        return;
    }
    lastAskedNight_ = due->night.id;
    ReportDialog().ShowFor(*due);
}

void JournalWindows::ShowMorningReport() {
    std::optional<JournalNight> night;
    try {
        // The last weeks hold the latest night of every journal in use, and read at once on this
        // thread; the whole journal (ten years take a tenth of a second) only when they hold none.
        constexpr int64_t kRecentSeconds = int64_t{35} * 24 * 60 * 60;
        const int64_t now = clock_.Now();
        const bool engaged = context_.isEngaged();
        night = NightForReportMenu(context_.journal.Nights(now - kRecentSeconds, now + 1), engaged);
        if (!night) {
            night = NightForReportMenu(context_.journal.Nights(0, now + 1), engaged);
        }
    } catch (const JournalError& error) {
        ShowMessage(
            QString("The dream journal cannot be read: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    if (!night) {
        ShowMessage("There is no night in the dream journal to report on yet.");
        return;
    }
    ReportDialog().ShowFor(*night);
}

void JournalWindows::ShowProgress() {
    if (progress_ == nullptr) {
        // The charts' libraries are loaded now, at the window's first opening.
        std::string error;
        progressModule_ =
            context_.loadProgressModule
                ? context_.loadProgressModule(error)
                : LoadProgressModule(QCoreApplication::applicationDirPath().toStdString(), error);
        if (progressModule_ == nullptr) {
            ShowMessage(QString("The progress window could not be opened: %1")
                            .arg(QString::fromStdString(error)));
            return;
        }
        progress_ = progressModule_->create(
            {context_.journal, clock_, context_.settings, context_.saveSettings, context_.window});
    }
    progressModule_->reload(progress_);
}

QString JournalWindows::AskCsvPath() {
    if (context_.chooseCsvPath) {
        return context_.chooseCsvPath();
    }
    // The documents folder; the home folder where there is none (a file dialog given a folder
    // that does not exist starts in the working folder, which is the program's).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(context_.window, "Export journal as CSV", folder,
                       "CSV files (*.csv);;All files (*)");
    dialog.setObjectName("ExportJournalDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile("Somnicue journal.csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void JournalWindows::ExportCsv() {
    const QString path = AskCsvPath();
    if (path.isEmpty()) {
        return;
    }
    std::string csv;
    try {
        csv = JournalCsv(context_.journal.Nights(0, std::numeric_limits<int64_t>::max()));
    } catch (const JournalError& error) {
        ShowMessage(
            QString("The dream journal cannot be read: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    std::string error;
    if (!WriteFileAtomically(path.toStdString(), csv, error)) {
        ShowMessage(QString("The journal could not be exported to %1: %2")
                        .arg(path, QString::fromStdString(error)));
        return;
    }
    if (context_.showStatus) {
        context_.showStatus(QString("Journal exported to %1").arg(path));
    }
}

void JournalWindows::ShowMessage(const QString& text) {
    // Shown without a loop of its own: the night goes on while it waits for the user.
    auto* box = new QMessageBox(QMessageBox::Information, "Somnicue", text, QMessageBox::Ok,
                                context_.window);
    box->setObjectName("JournalMessageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
