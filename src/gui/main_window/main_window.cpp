#include "gui/main_window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "core/training/engine_training_night.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/journal/journal_windows.h"
#include "gui/main_window/plain_text_log_view.h"
#include "gui/main_window/sleeper_replies.h"
#include "gui/options/desktop_limits.h"
#include "gui/options/options_controller.h"
#include "gui/options/options_window.h"
#include "gui/training/night_practice_window.h"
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
      instance_(desktop_),
      help_(desktop_),
      updates_(GivenOr<UpdateChecker>(environment.updates, desktop_)),
      controls_(BuildMainWindowControls(this, CommandTable())) {
    setWindowTitle("Somnicue");
    resize(416, 340);
    KeepMinimumSizeForControls();

    // Any key or click in the window answers the night's soft tones; it does its usual job too.
    new SleeperReplies(this, [this] { engine_.SleeperReplied(); });
    new NightPracticeWindow(engine_, this);  // the wake-back-to-bed practice, in front
    engine_.SetView(this);
    engine_.SetSoundOutputAlarm([this](const std::string& text) { ShowSoundOutputAlarm(text); });
    engine_.SettingsFile().SetWindowPlace(this);
    engine_.SettingsFile().AddFollower(this);

    ConnectControls();
    ConnectCommands();
}

void MainWindow::TakeParts(MainWindowParts parts) {
    windowStates_ = parts.windowStates;
    desktop_.AttachInstanceService(parts.instance);
    desktop_.AttachHelpLinks(std::move(parts.help));
    journalWindows_ = parts.journalWindows;
    for (Command id : {Command::MorningReport, Command::Progress, Command::ExportJournal}) {
        controls_.Action(id)->setEnabled(journalWindows_ != nullptr);
    }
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
    optionsForm_->SetOwner(this);
    optionsController_ = new OptionsController(
        *optionsForm_, engine_.CurrentSettings(), engine_.SettingsFile(), engine_.Sounds(),
        OptionsController::Hooks{
            .currentPlacement =
                [this] { return static_cast<long long>(windowStates_->Placement()); },
            .clearOperationsLog = [this] { engine_.Log().Clear(); },
            .openVolumeMixer = [this] { OpenVolumeMixerMenuItemClick(); },
            .openHelp =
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

bool MainWindow::OptionsDialogVisible() const {
    return optionsForm_ && optionsForm_->isVisible();
}

void MainWindow::ShowStatus(const QString& text) {
    SetStatusText(text.toStdString(), false);
}

void MainWindow::ShowStatusInFront(const QString& text) {
    ShowStatus(text);
    if (OptionsDialogVisible()) {
        // Said without waiting, the dialog staying usable.
        auto* box = new QMessageBox(QMessageBox::Information, "Somnicue", text, QMessageBox::Ok,
                                    optionsForm_.get());
        box->setObjectName("HelpLinkMessageBox");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void MainWindow::ConnectControls() {
    const MainWindowControls& c = controls_;
    connect(c.buttonResetTimer, &QPushButton::clicked, this,
            [this] { engine_.Scheduler().ResetTimer(true); });
    connect(c.checkBoxEngage, &QCheckBox::toggled, this, &MainWindow::EngageClick);
    connect(c.deferredCommandLineTimer, &QTimer::timeout, this,
            &MainWindow::TimerDeferredCommandlineProcessTimer);
    connect(c.delayedStartupTimer, &QTimer::timeout, this, &MainWindow::TimerDelayedStartupTimer);
    connect(c.firstDisplayTimer, &QTimer::timeout, this, &MainWindow::TimerFirstDisplayTimer);
    // The alert pop-up has no messages to empty until the desktop integration brings it.
    connect(c.timerKludgeAlert, &QTimer::timeout, c.timerKludgeAlert, &QTimer::stop);
}

void MainWindow::EngageClick(bool engaged) {
    if (engaged) {
        AskForMorningReport();  // before the new night begins, which would be the latest
    }
    engine_.Engage(engaged);
    // The clicked control shows the engine's state even when nothing changed.
    ShowEngaged(engine_.Engaged());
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
    FindVolumeDialog dialog(
        FindVolumeDialog::Hooks{
            .playChime =
                [this, chime](int percent) {
                    engine_.Queue().StopAllSounds();
                    engine_.Playback().PlaySoundFile(chime, VolumeFromPercent(percent));
                },
            .capPercent = [&settings] { return static_cast<int>(settings.Int(kVolumeCap)); },
            .stopSounds = [this] { engine_.Queue().StopAllSounds(); },
            .apply =
                [this, &settings](const VolumeFinder::Proposal& proposal) {
                    settings.SetInt(kChimeVolume, proposal.chimePercent);
                    settings.SetInt(kMessageVolume, proposal.messagePercent);
                    settings.SetInt(kVolumeCap, proposal.capPercent);
                    // Kept at once: the night that follows may end in a power cut.
                    engine_.SettingsFile().SaveSettings();
                    const QString text = FindVolumeDialog::AppliedText(proposal);
                    engine_.ReportError(text.toStdString());  // history and log
                    ShowStatus(text);
                },
        },
        isVisible() ? this : nullptr);
    dialog.exec();
}

void MainWindow::PreSleepTraining() {
    if (!trainingDialog_) {
        trainingNight_ = std::make_unique<EngineTrainingNight>(engine_);
        trainingDialog_ = std::make_unique<TrainingDialog>(
            TrainingDialog::Services{engine_.WallClock(), *trainingNight_,
                                     engine_.CurrentSettings()},
            this);
    }
    trainingDialog_->show();
    trainingDialog_->raise();
    trainingDialog_->activateWindow();
}
