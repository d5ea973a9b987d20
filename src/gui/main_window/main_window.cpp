#include "gui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "core/training/engine_training_night.h"
#include "core/update/update_switches.h"
#include "gui/desktop/desktop_help_links.h"
#include "gui/desktop/single_instance.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/desktop/window_state_settings.h"
#include "gui/journal/journal_windows.h"
#include "gui/main_window/plain_text_log_view.h"
#include "gui/options/desktop_limits.h"
#include "gui/options/options_controller.h"
#include "gui/options/options_window.h"
#include "gui/training/training_dialog.h"
#include "gui/volume/find_volume_dialog.h"

namespace {

template <typename T>
T& GivenOr(T* given, T& fallback) {
    return given != nullptr ? *given : fallback;
}

}  // namespace

MainWindow::MainWindow(NightEngine& engine, const MainWindowEnvironment& environment,
                       QWidget* parent)
    : QMainWindow(parent),
      engine_(engine),
      instance_(GivenOr<InstanceService>(environment.instance, desktop_)),
      help_(GivenOr<HelpLinks>(environment.help, desktop_)),
      updates_(GivenOr<UpdateChecker>(environment.updates, desktop_)),
      journal_(environment.journal),
      controls_(BuildMainWindowControls(this)) {
    setWindowTitle("Somnicue");
    resize(416, 340);
    KeepMinimumSizeForControls();

    const QString programFolder = QString::fromStdString(engine_.ProgramFolder());
    windowStates_ = new TrayWindowStates(
        TrayWindowStates::Context{
            this, controls_.popupMenuTray, controls_.menuItemTrayRestore,
            controls_.menuItemTrayHide, [this] { return engine_.IsRunningNormally(); },
            [this] { return engine_.ExitRequested() || engine_.SessionEnding(); },
            [this] { return optionsForm_ && optionsForm_->isVisible(); },
            [this] {
                const EpisodeSchedule& schedule = engine_.Schedule();
                if (schedule.triggering || engine_.Queue().IsSoundPlaying()) {
                    return TrayIconState::Playing;
                }
                return schedule.engaged ? TrayIconState::Engaged : TrayIconState::Disengaged;
            },
            programFolder + "icons/",
            [this](int place) { menuBar()->setVisible(place == kPlaceFloating); }},
        WindowStateSettingsFrom(engine_.CurrentSettings()));
    if (environment.instance == nullptr) {
        desktop_.AttachInstanceService(new SingleInstance(
            *windowStates_,
            SingleInstance::Hooks{
                [this] { return engine_.CurrentSettings().Bool(kOnlyOneInstance); },
                [this] { controls_.deferredCommandLineTimer->start(); },
                [] { QApplication::beep(); },
                [this](const QString& title, const QString& text, int seconds) {
                    windowStates_->ShowTrayBalloon(title, text, seconds);
                },
                [this] { return QString::fromStdString(engine_.Folders().dataFolder); },
                [this](const QString& text) {
                    engine_.Log().LogOperation(text.toStdString());
                    QMessageBox::information(this, "Somnicue", text);
                }},
            QCoreApplication::arguments().mid(1), {}, this));
    }
    if (environment.help == nullptr) {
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
            this,
            *environment.journal,
            engine_.CurrentSettings(),
            [this] { engine_.SettingsFile().SaveSettings(); },
            [this] { return engine_.Schedule().engaged; },
            [this](const QString& text) { SetStatusText(text.toStdString(), false); },
            {},
            nullptr,
        });
    }
    engine_.SetView(this);
    engine_.SetSoundOutputAlarm([this](const std::string& text) { ShowSoundOutputAlarm(text); });
    engine_.SettingsFile().SetWindowPlace(this);
    engine_.SettingsFile().AddFollower(this);

    ConnectControls();
    ConnectMenus();
}

MainWindow::~MainWindow() {
    // The engine outlives the window: first it stops reaching the window, then the dialog goes
    // (its controller detaches its views and file dialogs from the engine), then the log view.
    engine_.SetView(nullptr);
    engine_.SetSoundOutputAlarm({});
    engine_.SettingsFile().SetWindowPlace(nullptr);
    engine_.SettingsFile().RemoveFollower(this);
    engine_.Log().AttachView(nullptr);
    // A training still running is cancelled, written down and silenced while the night is here.
    trainingDialog_.reset();
    optionsForm_.reset();
    logView_.reset();
}

OptionsWindow& MainWindow::EnsureOptionsWindow() {
    if (optionsForm_) {
        return *optionsForm_;
    }
    // Made at its first use, not at start-up: most nights never open it, and its many controls
    // cost start-up time and memory. Its controls show the current settings from the start,
    // and its log page the log file as it stands.
    optionsForm_ = std::make_unique<OptionsWindow>();
    optionsController_ = new OptionsController(
        *optionsForm_, engine_.CurrentSettings(), engine_.SettingsFile(), engine_.Sounds(),
        OptionsController::Hooks{
            [this] { return static_cast<long long>(windowStates_->Placement()); },
            [this] { engine_.Log().Clear(); },
            [this] { OpenVolumeMixerMenuItemClick(); },
            [this](const std::string& topic) {
                help_.ShowHelpSection(QString::fromStdString(topic));
            },
        });
    if (auto* findVolume = optionsForm_->findChild<QPushButton*>("ButtonFindVolume")) {
        connect(findVolume, &QPushButton::clicked, this, &MainWindow::FindMyVolume);
    }
    ShowDesktopLimits(*optionsForm_,
                      CurrentDesktopLimits(windowStates_ != nullptr && windowStates_->HasTray()));
    logView_ = std::make_unique<PlainTextLogView>(optionsForm_->RichEditLog());
    engine_.Log().AttachView(logView_.get());
    return *optionsForm_;
}

void MainWindow::ConnectControls() {
    const MainWindowControls& c = controls_;
    connect(c.buttonResetTimer, &QPushButton::clicked, this,
            [this] { engine_.Scheduler().ResetTimer(true); });
    connect(c.checkBoxEngage, &QCheckBox::toggled, this, &MainWindow::CheckBoxEngageClick);
    connect(c.triggerCheckTimer, &QTimer::timeout, this, [this] { engine_.CheckTriggerEvent(); });
    connect(c.deferredCommandLineTimer, &QTimer::timeout, this,
            &MainWindow::TimerDeferredCommandlineProcessTimer);
    connect(c.delayedStartupTimer, &QTimer::timeout, this, &MainWindow::TimerDelayedStartupTimer);
    connect(c.firstDisplayTimer, &QTimer::timeout, this, &MainWindow::TimerFirstDisplayTimer);
    // The alert pop-up has no messages to empty until the desktop integration brings it.
    connect(c.timerKludgeAlert, &QTimer::timeout, c.timerKludgeAlert, &QTimer::stop);
}

void MainWindow::ConnectMenus() {
    const MainWindowControls& c = controls_;
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(c.exitItem, [this] { Exit(); });
    on(c.menuItemTrayExit, [this] { Exit(); });
    // The file dialogs belong to the options dialog, which must exist for them.
    on(c.menuItemLoadSettingsFrom, [this] {
        EnsureOptionsWindow();
        engine_.SettingsFile().LoadSettingsFrom();
    });
    on(c.menuItemSaveSettingsAs, [this] {
        EnsureOptionsWindow();
        engine_.SettingsFile().SaveSettingsAs();
    });
    on(c.mainMenuEditOptions, [this] { OptionsandPreferencesItemClick(); });
    on(c.trayOptionsItem, [this] { OptionsandPreferencesItemClick(); });
    on(c.simulateEpisodeMenuItem, [this] { engine_.SimulateEpisode(); });
    on(c.traySimulateEpisodeItem, [this] { engine_.SimulateEpisode(); });
    on(c.stopSoundsMenuItem, [this] { engine_.StopSounds(); });
    on(c.imAwakeMenuItem, [this] { engine_.ImAwake(); });
    on(c.trayImAwakeItem, [this] { engine_.ImAwake(); });
    on(c.clearEventHistoryLogMenuItem, [this] { controls_.eventHistory->clear(); });
    on(c.clearEventHistoryLogTrayMenuItem, [this] { controls_.eventHistory->clear(); });
    on(c.engageTimerMenuItem, [this](bool checked) { EngageTimerMenuItemClick(checked); });
    on(c.resetTimerTrayMenuItem, [this] { engine_.Scheduler().ResetTimer(true); });
    on(c.menuItemTrayRestore, [this] { windowStates_->RestoreFromTray(); });
    on(c.menuItemTrayHide, [this] { windowStates_->HideToTray(); });
    on(c.menuItemToggleDocking, [this] { windowStates_->ToggleDocking(); });
    on(c.mainMenuItemToggleDocking, [this] { windowStates_->ToggleDocking(); });
    on(c.itemTestAlertBox, [this] { windowStates_->ShowTestAlert(); });
    on(c.trayTestAlertItem, [this] { windowStates_->ShowTestAlert(); });
    on(c.openVolumeMixerMenuItem, [this] { OpenVolumeMixerMenuItemClick(); });
    on(c.findMyVolumeMenuItem, [this] { FindMyVolume(); });
    on(c.preSleepTrainingMenuItem, [this] { PreSleepTraining(); });
    for (QAction* item : {c.morningReportMenuItem, c.progressMenuItem, c.exportJournalMenuItem}) {
        item->setEnabled(journalWindows_ != nullptr);
    }
    if (journalWindows_ != nullptr) {
        on(c.morningReportMenuItem, [this] { journalWindows_->ShowMorningReport(); });
        on(c.progressMenuItem, [this] { journalWindows_->ShowProgress(); });
        on(c.exportJournalMenuItem, [this] { journalWindows_->ExportCsv(); });
    }
    on(c.learnMoreItem, [this] { help_.LearnMoreAboutLucidDreaming(); });
    on(c.helpContentsItem, [this] { help_.ShowHelpContents(); });
    on(c.visitHomepageItem, [this] { help_.VisitHomepage(); });
    on(c.visitForumItem, [this] { help_.VisitForum(); });
    on(c.aboutItem, [this] { help_.ShowAbout(); });
    on(c.trayAboutItem, [this] { help_.ShowAbout(); });
    on(c.updateCheckItem, [this] { updates_.CheckForUpdates(kMenuUpdateSwitches); });
    on(c.trayUpdateCheckItem, [this] { updates_.CheckForUpdates(kMenuUpdateSwitches); });
}

void MainWindow::CheckBoxEngageClick() {
    // The box and the tray item always agree.
    QSignalBlocker blocker(controls_.engageTimerMenuItem);
    controls_.engageTimerMenuItem->setChecked(controls_.checkBoxEngage->isChecked());
    if (controls_.checkBoxEngage->isChecked()) {
        AskForMorningReport();  // before the new night begins, which would be the latest
    }
    engine_.Engage(controls_.checkBoxEngage->isChecked());
}

void MainWindow::EngageTimerMenuItemClick(bool checked) {
    {
        QSignalBlocker blocker(controls_.checkBoxEngage);
        controls_.checkBoxEngage->setChecked(checked);
    }
    if (checked) {
        AskForMorningReport();  // before the new night begins, which would be the latest
    }
    engine_.Engage(checked);
}

void MainWindow::AskForMorningReport() {
    if (journalWindows_ != nullptr && engine_.IsRunningNormally()) {
        journalWindows_->AskForReportIfDue();
    }
}

void MainWindow::OpenVolumeMixerMenuItemClick() {
    help_.OpenVolumeMixer();
    // The mixer lists a program only while it plays: half-volume test sound.
    engine_.Playback().PlaySoundFile("test", 500);
}

void MainWindow::ShowSoundOutputAlarm(const std::string& text) {
    // A balloon from the tray icon, shown only while the icon is visible.
    windowStates_->ShowTrayBalloon("Somnicue", QString::fromStdString(text), 10);
}

void MainWindow::FindMyVolume() {
    // One chime for every step, so only the level changes; the test sound when none is enabled.
    std::string chime = ChooseRandomEnabledFile(engine_.Sounds().chimes());
    if (chime.empty()) {
        chime = "test";
    }
    Settings& settings = engine_.CurrentSettings();
    FindVolumeDialog dialog(FindVolumeDialog::Hooks{
                                [this, chime](int percent) {
                                    engine_.Queue().StopAllSounds();
                                    engine_.Playback().PlaySoundFile(chime,
                                                                     VolumeFromPercent(percent));
                                },
                                [&settings] { return static_cast<int>(settings.Int(kVolumeCap)); },
                                [this] { engine_.Queue().StopAllSounds(); },
                                [&settings](const VolumeFinder::Proposal& proposal) {
                                    settings.SetInt(kChimeVolume, proposal.chimePercent);
                                    settings.SetInt(kMessageVolume, proposal.messagePercent);
                                    settings.SetInt(kVolumeCap, proposal.capPercent);
                                },
                            },
                            isVisible() ? this : nullptr);
    dialog.exec();
}

void MainWindow::PreSleepTraining() {
    if (!trainingDialog_) {
        trainingNight_ = std::make_unique<EngineTrainingNight>(engine_);
        trainingDialog_ = std::make_unique<TrainingDialog>(
            TrainingDialog::Services{engine_.WallClock(), trainingNight_->Options(),
                                     *trainingNight_, journal_, engine_.CurrentSettings()},
            this);
    }
    trainingDialog_->show();
    trainingDialog_->raise();
    trainingDialog_->activateWindow();
}
