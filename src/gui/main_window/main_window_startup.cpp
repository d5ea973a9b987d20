// Start-up, closing and exiting of the main window.
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "core/engine/night_engine.h"
#include "core/update/update_switches.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_window.h"

bool MainWindow::SetUp() {
    if (setupDone_) {
        return true;
    }
    // The tray icon's hint is set where the tray is made, the options dialog's caption and the
    // intro panel's word wrap where they are made.
    engine_.SetUp();
    setupDone_ = true;
    if (instance_.MustGiveWayToRunningInstance()) {
        return false;
    }
    closeQueryAttached_ = true;

    engine_.SettingsFile().LoadSettings();
    const Settings& settings = engine_.CurrentSettings();
    if (settings.Bool(kCheckUpdatesAtStart)) {
        updates_.CheckForUpdates(kStartupUpdateSwitches);
    }
    startsHidden_ = settings.Bool(kStartMinimized) || settings.Bool(kWasMinimized);
    if (startsHidden_) {
        windowStates_->HideToTray();
    }
    windowStates_->UpdateTrayMenuItems();
    controls_.delayedStartupTimer->start();
    // The rest of start-up (the command line, the schedule) waits for the first turn of the
    // event loop after set-up. Started only now: a message box shown during set-up runs an event
    // loop of its own, and start-up must not complete there with the settings not yet loaded.
    ownCommandLinePending_ = true;
    controls_.deferredCommandLineTimer->start();
    return true;
}

void MainWindow::TimerDeferredCommandlineProcessTimer() {
    controls_.deferredCommandLineTimer->stop();
    if (!ownCommandLinePending_) {
        instance_.ProcessPendingInstanceArgs();
        return;
    }
    // Start-up is not complete yet, so this changes nothing but keeps the order of the steps.
    windowStates_->UpdateTrayIconVisibility();
    windowStates_->RefreshTrayIcon();

    ownCommandLinePending_ = false;
    instance_.ProcessOwnCommandLine();
    CompleteStartup();

    if (windowStates_->IsWindowHidden() && windowStates_->IsTrayIconVisible()) {
        instance_.ShowGreetingBalloon();
    }
}

void MainWindow::CompleteStartup() {
    engine_.CompleteStartup();
    windowStates_->UpdateTrayIconVisibility();
    // Hidden with no tray icon to bring it back: show it and hide it again, which leaves it
    // minimised where the user can find it.
    if (windowStates_->IsWindowHidden() && !windowStates_->IsTrayIconVisible()) {
        windowStates_->RestoreFromTray();
        windowStates_->HideToTray();
    }
}

void MainWindow::TimerDelayedStartupTimer() {
    controls_.delayedStartupTimer->stop();
    windowStates_->ShowFirstMinimizeBalloon();
}

void MainWindow::TimerFirstDisplayTimer() {
    controls_.firstDisplayTimer->stop();
    windowStates_->ReAssertOnTop(false);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        controls_.firstDisplayTimer->start();
    } else {
        // Shown again: restored from the tray, or (on most desktops) from minimised.
        AskForMorningReport();
    }
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!paintedOnce_) {
        paintedOnce_ = true;
        // Start-up reads and builds much it then lets go (the settings file's text, the fonts'
        // first lookups, the sizes of the first layout), and glibc keeps what is freed for later.
        // Once the window has painted for the first time, start-up is over: what is free goes
        // back to the system, a few hundred kilobytes the waiting night would otherwise hold.
        QTimer::singleShot(0, this, [] { malloc_trim(0); });
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // FormDeactivate: another window came to the front.
        windowStates_->ReAssertOnTop(false);
    } else if (event->type() == QEvent::WindowStateChange &&
               (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)) {
        // Restored from minimised, where no show event says so; asking twice asks once. (The
        // window states follow minimising and restoring themselves.)
        AskForMorningReport();
    }
}

void MainWindow::Exit() {
    engine_.RequestExit();
    close();
}

void MainWindow::ExitOnSignal() {
    engine_.ExitOnSignal();
    close();
    // A window open now (a box, a dialog that will not close, a dialog inside another) would keep
    // the program waiting for a user who may be gone (logging out). Every event loop of this
    // thread ends, whichever window runs it, and one started later returns at once; no new box
    // opens meanwhile (errors go to the log).
    QCoreApplication::exit(0);
}

void MainWindow::SessionEnding() {
    engine_.EndSession();
    close();
}

void MainWindow::CommitSessionData() {
    if (closeQueryAttached_ && !shutDown_) {
        engine_.SettingsFile().SaveSettings();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (MayClose()) {
        event->accept();
        // The program ends with its main window, also when other windows are still open.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        event->ignore();
    }
}

bool MainWindow::MayClose() {
    if (shutDown_) {
        return true;
    }
    if (!closeQueryAttached_) {
        // Before this copy knows it may run (or when it gives way): close without saving.
        engine_.RequestExit();
        shutDown_ = true;
        return true;
    }
    if (engine_.CurrentSettings().Bool(kCloseToTray) && !engine_.ExitRequested()) {
        windowStates_->HideToTray();
        return false;
    }
    if (!engine_.ExitRequested() && engine_.Schedule().engaged) {
        // Closed by the user in the middle of a night: quitting would lose tonight's cues.
        switch (AskBeforeEndingTheNight()) {
            case CloseAnswer::KeepRunning:
                windowStates_->HideToTray();
                return false;
            case CloseAnswer::Cancel:
                if (shutDown_) {
                    return true;
                }
                // A signal or the session's end came while the question was open: Qt refuses
                // the close it asks for while this one runs, so this one ends the program.
                if (!engine_.ExitRequested()) {
                    return false;
                }
                break;
            case CloseAnswer::Quit:
                if (shutDown_) {
                    return true;
                }
                break;
        }
    }
    // A failed save reports itself and the program still ends.
    engine_.SettingsFile().SaveSettings();
    ShutDown();
    return true;
}

MainWindow::CloseAnswer MainWindow::AskBeforeEndingTheNight() {
    QMessageBox box(QMessageBox::Question, "Somnicue",
                    "Somnicue is engaged. If it quits, tonight's cues will not play.",
                    QMessageBox::NoButton, this);
    box.setObjectName("CloseWhileEngagedBox");
    // Where there is no tray icon to come back from, the window is minimised instead.
    QPushButton* keep = box.addButton(
        windowStates_->HidesToTray() ? "Keep running in the tray" : "Keep running (minimised)",
        QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton("Quit", QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(keep);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == keep) {
        return CloseAnswer::KeepRunning;
    }
    return box.clickedButton() == quit ? CloseAnswer::Quit : CloseAnswer::Cancel;
}

void MainWindow::ShutDown() {
    controls_.delayedStartupTimer->stop();
    engine_.ShutDown();
    shutDown_ = true;
    if (optionsForm_) {
        optionsForm_->hide();
    }
}
