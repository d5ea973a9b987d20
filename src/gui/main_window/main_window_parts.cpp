#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "gui/desktop/desktop_help_links.h"
#include "gui/desktop/single_instance.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/journal/journal_windows.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_window.h"

// The desktop integration around the window, made in one place: the tray and window states, the
// one running copy per user and the help links (unless the environment gives its own), and the
// journal's windows when there is a journal. Each part reaches the night through the engine; the
// window lends only what it shows (its menus, status line, options dialog and start-up timer).
void MainWindow::BuildDesktopParts(const MainWindowEnvironment& environment) {
    const QString programFolder = QString::fromStdString(engine_.ProgramFolder());
    windowStates_ = new TrayWindowStates(
        TrayWindowStates::Context{
            .window = this,
            .trayMenu = controls_.popupMenuTray,
            .restoreItem = controls_.Action(Command::RestoreWindow),
            .hideItem = controls_.Action(Command::HideWindow),
            .isRunningNormally = [this] { return engine_.IsRunningNormally(); },
            .isExiting = [this] { return engine_.ExitRequested() || engine_.SessionEnding(); },
            .isOptionsDialogVisible = [this] { return optionsForm_ && optionsForm_->isVisible(); },
            .iconState =
                [this] {
                    const EpisodeSchedule& schedule = engine_.Schedule();
                    if (schedule.triggering || engine_.Queue().IsSoundPlaying()) {
                        return TrayIconState::Playing;
                    }
                    return schedule.engaged ? TrayIconState::Engaged : TrayIconState::Disengaged;
                },
            .iconFolder = programFolder + "icons/",
            .placementChanged =
                [this](int place) { menuBar()->setVisible(place == kPlaceFloating); },
            .noTray =
                [this](const QString& text) {
                    engine_.Log().LogOperation(text.toStdString());
                    AddHistoryLine(text.toStdString());
                },
            .activated = [this] { engine_.SleeperReplied(); },
        },
        engine_.CurrentSettings());

    if (environment.instance == nullptr) {
        desktop_.AttachInstanceService(new SingleInstance(
            *windowStates_,
            SingleInstance::Hooks{
                .onlyOneInstance =
                    [this] { return engine_.CurrentSettings().Bool(kOnlyOneInstance); },
                .startDeferredTimer = [this] { controls_.deferredCommandLineTimer->start(); },
                .beep = [] { QApplication::beep(); },
                .showBalloon =
                    [this](const QString& title, const QString& text, int seconds) {
                        windowStates_->ShowTrayBalloon(title, text, seconds);
                    },
                .configurationFolder =
                    [this] { return QString::fromStdString(engine_.Folders().dataFolder); },
                .tellUser =
                    [this](const QString& text) {
                        engine_.Log().LogOperation(text.toStdString());
                        QMessageBox::information(this, "Somnicue", text);
                    },
            },
            QCoreApplication::arguments().mid(1), {}, this));
    }

    if (environment.help == nullptr) {
        // The desktop's own opener, programs and desktop names (the fields left empty).
        DesktopHelpLinks::Context help;
        help.window = this;
        help.programFolder = programFolder;
        help.setStatusText = [this](const QString& text) {
            SetStatusText(text.toStdString(), false);
            // The options dialog's Help: the status line lies behind the dialog, so the dialog
            // says it too, without waiting.
            if (optionsForm_ && optionsForm_->isVisible()) {
                auto* box = new QMessageBox(QMessageBox::Information, "Somnicue", text,
                                            QMessageBox::Ok, optionsForm_.get());
                box->setObjectName("HelpLinkMessageBox");
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            }
        };
        desktop_.AttachHelpLinks(std::make_unique<DesktopHelpLinks>(std::move(help)));
    }

    if (environment.journal != nullptr) {
        journalWindows_ = new JournalWindows(JournalWindows::Context{
            .window = this,
            .journal = *environment.journal,
            .settings = engine_.CurrentSettings(),
            .saveSettings = [this] { engine_.SettingsFile().SaveSettings(); },
            .isEngaged = [this] { return engine_.Schedule().engaged; },
            .showStatus = [this](const QString& text) { SetStatusText(text.toStdString(), false); },
            .chooseCsvPath = {},  // a save dialog; the wall clock and the module beside the program
        });
    }
}
