#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include "core/config/app_folders.h"
#include "core/update/builtin_update_check.h"
#include "core/update/updater_handoff.h"
#include "gui/desktop/desktop_services.h"
#include "gui/update/whats_new_dialog.h"
#include "platform/update/download_module.h"

class QWidget;

// What the update check needs of the world; each member left empty gets the real one.
struct UpdateCheckEnvironment {
    // Owns the up-to-date box and the progress window (the main window).
    QWidget* ownerWindow = nullptr;
    // Where the external updater is looked for besides the program folder; PATH when unset.
    std::optional<std::string> pathVariable;
    // A downloader per check; when unset, libcurl's from the download module in the program folder
    // with the real limits (tests give shorter ones).
    std::function<std::unique_ptr<CancellableDownloader>()> makeDownloader;
    // Opens the web page from the what's-new dialog.
    WhatsNewDialog::AddressOpener openAddress;
    // Starts the external updater, detached, without a shell; QProcess::startDetached when unset.
    std::function<bool(const UpdaterLaunch&)> startUpdater;
};

// The program's update check. With the external updater installed (on PATH or beside the
// program) it starts the updater and is done. Otherwise it runs the built-in check: the download
// runs on a worker thread, so the window stays responsive; the outcome is shown on the
// user-interface thread once it is known. A check that says something when up to date (the menu
// check) shows a small "Checking for updates…" window with Cancel meanwhile; the quiet start-up
// check shows nothing until it has a result. One built-in check runs at a time: a second request
// while one runs brings its window forward.
class UpdateCheckService : public QObject, public UpdateChecker {
    Q_OBJECT

public:
    // folders is read at each check (the program's name and folder), so it may be filled in later.
    explicit UpdateCheckService(const AppFolders& folders, UpdateCheckEnvironment environment = {},
                                QObject* parent = nullptr);
    // The real services, with ownerWindow owning the message box and the progress window.
    UpdateCheckService(const AppFolders& folders, QWidget* ownerWindow);
    // Cancels running downloads and waits for their threads (a cancelled download ends within a
    // fraction of a second).
    ~UpdateCheckService() override;

    void CheckForUpdates(const std::string& switches) override;
    // The window that owns the boxes, once it exists.
    void SetOwnerWindow(QWidget* owner) { environment_.ownerWindow = owner; }

    // For the tests.
    QProgressDialog* ProgressWindow() const { return progress_; }
    bool IsChecking() const { return currentCheck_ != 0; }
    bool HasRunningWorkers() const { return !workers_.empty(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<CancellableDownloader> downloader;
    };

    void StartBuiltInCheck(const BuiltInCheckRequest& request, bool showProgress);
    // The "Checking for updates…" window with Cancel; Escape and Ctrl+W cancel too.
    void ShowProgressWindow();
    void CancelCheck();
    // Back on the user-interface thread with the outcome of check id.
    void Finish(int id, const UpdateCheckOutcome& outcome);
    void CloseProgressWindow();

    const AppFolders& folders_;
    UpdateCheckEnvironment environment_;
    std::map<int, Worker> workers_;
    int currentCheck_ = 0;
    int lastCheck_ = 0;
    QPointer<QProgressDialog> progress_;
};
