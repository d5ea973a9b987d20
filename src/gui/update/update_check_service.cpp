#include "gui/update/update_check_service.h"

#include <cstdlib>

#include <QProcess>
#include <QProgressDialog>
#include <QStringList>

#include "core/update/update_switches.h"
#include "core/util/text_utils.h"
#include "gui/update/module_downloader.h"
#include "gui/update/qt_update_presenter.h"

namespace {

bool StartDetached(const UpdaterLaunch& launch) {
    QStringList arguments;
    for (const std::string& argument : launch.arguments) {
        arguments << QString::fromStdString(argument);
    }
    return QProcess::startDetached(QString::fromStdString(launch.program), arguments,
                                   QString::fromStdString(launch.workingFolder));
}

}  // namespace

UpdateCheckService::UpdateCheckService(const AppFolders& folders,
                                       UpdateCheckEnvironment environment, QObject* parent)
    : QObject(parent), folders_(folders), environment_(std::move(environment)) {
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
    for (auto& [id, worker] : workers_) {
        worker.downloader->Cancel();
    }
    for (auto& [id, worker] : workers_) {
        worker.thread.join();
    }
    CloseProgressWindow();
}

void UpdateCheckService::CheckForUpdates(const std::string& switches) {
    const std::string& folder = folders_.programFolder;
    std::string pathVariable;
    if (environment_.pathVariable) {
        pathVariable = *environment_.pathVariable;
    } else if (const char* path = std::getenv("PATH")) {
        pathVariable = path;
    }
    const std::string exe = FindUpdaterExe(folder, pathVariable);
    if (!exe.empty()) {
        // Whether the updater started is not reported: it reports for itself.
        environment_.startUpdater(MakeUpdaterLaunch(exe, folder, switches));
        return;
    }
    if (IsChecking()) {
        if (progress_) {
            progress_->raise();
            progress_->activateWindow();
        }
        return;
    }
    std::string scanFolder = folder;
    StripTrailingSlash(scanFolder);
    const BuiltInCheckRequest request{folders_.programName, scanFolder,
                                      UpdateCheckTitle(folders_.programName),
                                      WithCheckSwitches(switches, folder)};
    StartBuiltInCheck(request, !IsQuietCheck(switches));
}

void UpdateCheckService::StartBuiltInCheck(const BuiltInCheckRequest& request, bool showProgress) {
    const int id = ++lastCheck_;
    currentCheck_ = id;
    Worker& worker = workers_[id];
    worker.downloader = environment_.makeDownloader();
    std::shared_ptr<CancellableDownloader> downloader = worker.downloader;
    worker.thread = std::thread([this, id, request, downloader] {
        const UpdateCheckOutcome outcome = EvaluateBuiltInUpdateCheck(request, *downloader);
        // Delivered on the user-interface thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, id, outcome] { Finish(id, outcome); }, Qt::QueuedConnection);
    });
    if (showProgress) {
        ShowProgressWindow(request.title);
    }
}

void UpdateCheckService::ShowProgressWindow(const std::string& title) {
    progress_ = new QProgressDialog(environment_.ownerWindow);
    progress_->setObjectName("UpdateCheckProgress");
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setWindowTitle(QString::fromStdString(title));
    progress_->setLabelText("Checking for updates…");
    progress_->setCancelButtonText("Cancel");
    progress_->setRange(0, 0);  // busy: the length of the check is unknown
    progress_->setWindowModality(Qt::NonModal);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    connect(progress_, &QProgressDialog::canceled, this, &UpdateCheckService::CancelCheck);
    progress_->show();
}

void UpdateCheckService::CancelCheck() {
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
        window->disconnect(this);
        window->close();
    }
}

void UpdateCheckService::Finish(int id, const UpdateCheckOutcome& outcome) {
    const auto finished = workers_.find(id);
    if (finished != workers_.end()) {
        finished->second.thread.join();
        workers_.erase(finished);
    }
    if (id != currentCheck_) {
        return;
    }
    currentCheck_ = 0;
    CloseProgressWindow();
    QtUpdatePresenter presenter(environment_.ownerWindow, environment_.openAddress);
    PresentUpdateCheckOutcome(outcome, presenter);
}
