/*
 * Decides how to check for updates and runs the built-in check. If an updater program is found in
 * the program folder or on PATH, it is started detached and nothing else happens. Otherwise the
 * check runs on a worker thread per check id, kept in workers_ with its own downloader so that it
 * can be cancelled. The outcome is posted back to the user-interface thread into Finish. Finish
 * joins and erases the worker, then presents the outcome only if its id is still the current one.
 * Zero in currentCheck_ means no check is current, so cancelling only clears it and the late
 * outcome is dropped.
 */
#include "gui/update/update_check_service.h"

#include <cstdlib>

#include <QFontMetrics>
#include <QProcess>
#include <QProgressDialog>
#include <QShortcut>
#include <QStringList>

#include "core/update/update_switches.h"
#include "core/util/text_utils.h"
#include "gui/update/module_downloader.h"
#include "gui/update/qt_update_presenter.h"

namespace {

// Converts the launch to Qt strings and starts the program detached from this process, returning
// whether it could be started.
bool StartDetached(const UpdaterLaunch& launch) {
    QStringList arguments;
    for (const std::string& argument : launch.arguments) {
        arguments << QString::fromStdString(argument);
    }
    return QProcess::startDetached(QString::fromStdString(launch.program), arguments,
                                   QString::fromStdString(launch.workingFolder));
}

// The progress window's title: short, the program's name first, so that a title bar that cuts it
// still says whose check it is.
QString ProgressTitle(const std::string& programName) {
    // An empty name gives "Update Check"; a name such as "Foo" gives "Foo Update Check".
    return QString::fromStdString(programName.empty() ? std::string("Update Check")
                                                      : programName + " Update Check");
}

// Wide enough for the whole title in a window manager's (bold) title font, beside the title bar's
// icon and buttons: about eight line heights, whatever the font size.
int WidthForTitle(const QWidget& window) {
    QFont titleFont = window.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // For example, a title 200 px wide in a font whose line height is 20 px asks for 200 + 8 × 20
    // = 360 px.
    return metrics.horizontalAdvance(window.windowTitle()) + 8 * metrics.height();
}

}  // namespace

UpdateCheckService::UpdateCheckService(const AppFolders& folders,
                                       UpdateCheckEnvironment environment, QObject* parent)
    : QObject(parent), folders_(folders), environment_(std::move(environment)) {
    // Each hook left empty gets its real default, so a test can replace any one of them alone.
    if (!environment_.makeDownloader) {
        environment_.makeDownloader = [this] {
            return std::make_unique<ModuleDownloader>(folders_.programFolder);
        };
    }
    if (!environment_.openAddress) {
        environment_.openAddress = OpenWebAddress;
    }
    if (!environment_.startUpdater) {
        environment_.startUpdater = StartDetached;
    }
}

UpdateCheckService::UpdateCheckService(const AppFolders& folders, QWidget* ownerWindow)
    : UpdateCheckService(folders, [ownerWindow] {
          UpdateCheckEnvironment environment;
          environment.ownerWindow = ownerWindow;
          return environment;
      }()) {}

UpdateCheckService::~UpdateCheckService() {
    // Every download is cancelled before any thread is joined, so the joins do not wait out each
    // download in turn.
    for (auto& [id, worker] : workers_) {
        worker.downloader->Cancel();
    }
    for (auto& [id, worker] : workers_) {
        worker.thread.join();
    }
    // CloseProgressWindow disconnects the window first, so closing it here cannot call CancelCheck
    // on this object as it is destroyed.
    CloseProgressWindow();
}

void UpdateCheckService::CheckForUpdates(const std::string& switches) {
    const std::string& folder = folders_.programFolder;
    std::string pathVariable;
    // A path given in the environment replaces PATH. Without either, the search gets an empty path
    // list.
    if (environment_.pathVariable) {
        pathVariable = *environment_.pathVariable;
    } else if (const char* path = std::getenv("PATH")) {
        pathVariable = path;
    }
    const std::string exe = FindUpdaterExe(folder, pathVariable);
    // An empty result means no updater was found.
    if (!exe.empty()) {
        // Whether the updater started is not reported: it reports for itself.
        environment_.startUpdater(MakeUpdaterLaunch(exe, folder, switches));
        return;
    }
    // Only one built-in check runs at a time. A second request just brings its progress window
    // forward; a quiet check has no window.
    if (IsChecking()) {
        if (progress_) {
            progress_->raise();
            progress_->activateWindow();
        }
        return;
    }
    std::string scanFolder = folder;
    // The scan folder loses its trailing slash, while the switches are given the folder as it is.
    StripTrailingSlash(scanFolder);
    const BuiltInCheckRequest request{folders_.programName, scanFolder,
                                      UpdateCheckTitle(folders_.programName),
                                      WithCheckSwitches(switches, folder)};
    StartBuiltInCheck(request, !IsQuietCheck(switches));
}

void UpdateCheckService::StartBuiltInCheck(const BuiltInCheckRequest& request, bool showProgress) {
    // Ids start at 1 and only rise, so 0 never names a check and an old check's id is never
    // reused.
    const int id = ++lastCheck_;
    currentCheck_ = id;
    Worker& worker = workers_[id];
    worker.downloader = environment_.makeDownloader();
    // The thread holds its own share of the downloader, independent of the map entry.
    std::shared_ptr<CancellableDownloader> downloader = worker.downloader;
    worker.thread = std::thread([this, id, request, downloader] {
        const UpdateCheckOutcome outcome = EvaluateBuiltInUpdateCheck(request, *downloader);
        // Delivered on the user-interface thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, id, outcome] { Finish(id, outcome); }, Qt::QueuedConnection);
    });
    if (showProgress) {
        ShowProgressWindow();
    }
}

void UpdateCheckService::ShowProgressWindow() {
    progress_ = new QProgressDialog(environment_.ownerWindow);
    progress_->setObjectName("UpdateCheckProgress");
    // Deleted when closed, so the close() in CloseProgressWindow also frees it.
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setWindowTitle(ProgressTitle(folders_.programName));
    progress_->setMinimumWidth(WidthForTitle(*progress_));
    progress_->setLabelText("Checking for updates…");
    progress_->setCancelButtonText("Cancel");
    progress_->setRange(0, 0);  // busy: the length of the check is unknown
    progress_->setWindowModality(Qt::NonModal);
    // With auto close and reset off, the busy dialog stays up until the service closes it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // Zero delay shows the window at once.
    progress_->setMinimumDuration(0);
    connect(progress_, &QProgressDialog::canceled, this, &UpdateCheckService::CancelCheck);
    // Escape, Ctrl+W and the close box end the check as Cancel does.
    connect(progress_, &QDialog::rejected, this, &UpdateCheckService::CancelCheck);
    auto* close = new QShortcut(QKeySequence::Close, progress_);
    connect(close, &QShortcut::activated, this, &UpdateCheckService::CancelCheck);
    progress_->show();
}

void UpdateCheckService::CancelCheck() {
    // Only the current check's downloader is cancelled. Its worker stays in the map until its
    // outcome arrives.
    const auto running = workers_.find(currentCheck_);
    if (running != workers_.end()) {
        running->second.downloader->Cancel();
    }
    // Its outcome, when it comes, is dropped; its thread is joined then.
    currentCheck_ = 0;
    CloseProgressWindow();
}

void UpdateCheckService::CloseProgressWindow() {
    if (progress_) {
        QProgressDialog* window = progress_;
        progress_ = nullptr;
        // Disconnecting before close() matters because closing a dialog emits rejected, which
        // would call CancelCheck again.
        window->disconnect(this);
        window->close();
    }
}

void UpdateCheckService::Finish(int id, const UpdateCheckOutcome& outcome) {
    const auto finished = workers_.find(id);
    if (finished != workers_.end()) {
        // Posting the outcome is the thread's last step, so this join only waits for it to return.
        finished->second.thread.join();
        workers_.erase(finished);
    }
    // A cancelled or superseded check's outcome is dropped here, after its thread has been joined.
    if (id != currentCheck_) {
        return;
    }
    currentCheck_ = 0;
    CloseProgressWindow();
    QtUpdatePresenter presenter(environment_.ownerWindow, environment_.openAddress);
    PresentUpdateCheckOutcome(outcome, presenter);
}
