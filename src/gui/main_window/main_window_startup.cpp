// Start-up, closing and exiting of the main window.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/main_window.h"
#include "gui/main_window/plain_text_log_view.h"
#include "gui/options/options_form.h"

namespace {

// The silent check at start: report only what matters, never stop the start.
constexpr const char* kStartupUpdateSwitches =
    "-shownew -nothingexit -dontoffervekupdaterpage -silenterror";

}  // namespace

bool TMainForm::SetUp() {
    if (setupDone_) {
        return true;
    }
    // The tray icon's hint is set where the tray is made, the options dialog's caption and the
    // intro panel's word wrap where they are made.

    SetUpApplicationFolders(folders_, paths_);
    soundLists_.SetSoundFolders(folders_.programSoundsFolder, folders_.dataSoundsFolder);
    playback_.SetProgramSoundsFolder(folders_.programSoundsFolder);

    operationsLog_.Create(folders_.dataFolder, nullptr,
                          [this](const std::string& text) { messages_.ShowUserMessage(text); });
    setupDone_ = true;
    setWindowTitle("Somnicue");

    // A first, quiet read, so that the single-instance option is known.
    settingsManager_.LoadSettingsQuietly();
    if (desktop_.MustGiveWayToRunningInstance()) {
        return false;
    }
    closeQueryAttached_ = true;

    settingsManager_.LoadSettings();
    if (settings_.Bool("CheckBoxCheckUpdatesStart")) {
        desktop_.CheckForUpdates(kStartupUpdateSwitches);
    }
    startsHidden_ =
        settings_.Bool("CheckBoxStartMinimized") || settings_.Bool("CheckBoxWasMinimized");
    if (startsHidden_) {
        windowStates_->HideToTray();
    }
    windowStates_->UpdateTrayMenuItems();
    controls_.timerDelayedStartup->start();
    return true;
}

void TMainForm::TimerDeferredCommandlineProcessTimer() {
    controls_.timerDeferredCommandlineProcess->stop();
    if (!ownCommandLinePending_) {
        desktop_.ProcessPendingInstanceArgs();
        return;
    }
    // Start-up is not complete yet, so this changes nothing but keeps the order of the steps.
    windowStates_->UpdateTrayIconVisibility();
    windowStates_->RefreshTrayIcon();

    ownCommandLinePending_ = false;
    desktop_.ProcessOwnCommandLine();
    CompleteStartup();

    if (windowStates_->IsWindowHidden() && windowStates_->IsTrayIconVisible()) {
        desktop_.ShowGreetingBalloon();
    }
}

void TMainForm::CompleteStartup() {
    startupComplete_ = true;
    soundLists_.RefreshSoundLists();
    scheduler_.StartUp();
    windowStates_->UpdateTrayIconVisibility();
    // Hidden with no tray icon to bring it back: show it and hide it again, which leaves it
    // minimised where the user can find it.
    if (windowStates_->IsWindowHidden() && !windowStates_->IsTrayIconVisible()) {
        windowStates_->RestoreFromTray();
        windowStates_->HideToTray();
    }
}

void TMainForm::TimerDelayedStartupTimer() {
    controls_.timerDelayedStartup->stop();
    windowStates_->ShowFirstMinimizeBalloon();
}

void TMainForm::TimerFirstDisplayTimer() {
    controls_.timerFirstDisplay->stop();
    windowStates_->ReAssertOnTop(false);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        controls_.timerFirstDisplay->start();
    }
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // FormDeactivate: another window came to the front.
        windowStates_->ReAssertOnTop(false);
    } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimised by the window manager: the tray items and icon follow.
        windowStates_->UpdateTrayMenuItems();
        windowStates_->UpdateTrayIconVisibility();
    }
}

void TMainForm::Exit() {
    exitRequested_ = true;
    close();
}

void TMainForm::SessionEnding() {
    exitRequested_ = true;
    systemShuttingDown_ = true;
    close();
}

void TMainForm::CommitSessionData() {
    if (closeQueryAttached_ && !shutDown_) {
        settingsManager_.SaveSettings();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
        // The program ends with its main window, also when other windows are still open.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        event->ignore();
    }
}

bool TMainForm::FormCloseQuery() {
    if (shutDown_) {
        return true;
    }
    if (!closeQueryAttached_) {
        // Before this copy knows it may run (or when it gives way): close without saving.
        exitRequested_ = true;
        shutDown_ = true;
        return true;
    }
    if (settings_.Bool("CheckBoxCloseToTray") && !exitRequested_ && !systemShuttingDown_) {
        windowStates_->HideToTray();
        return false;
    }
    // A failed save reports itself and the program still ends.
    settingsManager_.SaveSettings();
    ShutDown();
    return true;
}

void TMainForm::ShutDown() {
    controls_.timerDelayedStartup->stop();
    controls_.timerCheckTriggerEvent->stop();
    soundQueue_.ReleaseSoundPlayer();
    exitRequested_ = true;
    shutDown_ = true;
    if (optionsForm_) {
        optionsForm_->hide();
    }
}
