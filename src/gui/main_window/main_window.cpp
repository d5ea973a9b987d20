#include "gui/main_window/main_window.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "core/engine/lazy_audio_backend.h"
#include "gui/desktop/desktop_help_links.h"
#include "gui/desktop/single_instance.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/plain_text_log_view.h"
#include "gui/options/options_controller.h"
#include "gui/options/options_form.h"
#include "platform/clock/system_clock.h"
#include "platform/gst/audio_module.h"
#include "platform/xdg/xdg_autostart_entry.h"
#include "platform/xdg/xdg_system_paths.h"

namespace {

// The service the environment gives, or a real one of type Made kept in `own`.
template <typename Made, typename T, typename Base, typename... Args>
T& PickOrMake(T* given, std::unique_ptr<Base>& own, Args&&... args) {
    if (given != nullptr) {
        return *given;
    }
    auto made = std::make_unique<Made>(std::forward<Args>(args)...);
    T& result = *made;
    own = std::move(made);
    return result;
}

}  // namespace

TMainForm::TMainForm(const MainFormEnvironment& environment, QWidget* parent)
    : QMainWindow(parent),
      paths_(PickOrMake<XdgSystemPaths>(environment.paths, ownPaths_)),
      audio_(
          PickOrMake<LazyAudioBackend>(environment.audio, ownAudio_,
                                       [this] { return LoadAudioModule(folders_.programFolder); })),
      messages_(environment.messages != nullptr ? *environment.messages
                                                : static_cast<UserMessages&>(*this)),
      autostart_(PickOrMake<XdgAutostartEntry>(environment.autostart, ownAutostart_)),
      clock_(PickOrMake<SystemClock>(environment.clock, ownClock_)),
      controls_(BuildMainFormControls(this)),
      settingsManager_(settings_, folders_, messages_, autostart_, paths_.ExecutablePath()),
      operationsLog_(clock_),
      soundQueue_(audio_, SoundQueue::Hooks{
                              [this] { return IsRunningNormally(); },
                              [this](const std::string& text) { ReportError("ERROR: " + text); },
                          }),
      soundLists_(SoundLists::Hooks{
          {[this] { return settings_.Lines("MemoDisabledChimeFiles"); },
           [this](const std::vector<std::string>& lines) {
               settings_.SetLines("MemoDisabledChimeFiles", lines);
           }},
          {[this] { return settings_.Lines("MemoDisabledMessageFiles"); },
           [this](const std::vector<std::string>& lines) {
               settings_.SetLines("MemoDisabledMessageFiles", lines);
           }},
          [] { QApplication::beep(); },
          [this] { soundQueue_.StopAllSounds(); },
          [this](const std::string& path, int volume) { playback_.PlaySoundFile(path, volume); },
      }),
      engineOptions_(settings_),
      episodeSounds_(soundLists_, soundQueue_),
      playback_(clock_, engineOptions_, *this, episodeSounds_, schedule_),
      scheduler_(schedule_, clock_, engineOptions_, *this, *this, episodeSounds_, playback_) {
    setWindowTitle("Somnicue");
    resize(416, 340);
    setMinimumSize(240, 160);

    const QString programFolder =
        QString::fromStdString(std::filesystem::path(paths_.ExecutablePath()).parent_path()) + "/";
    windowStates_ = new TrayWindowStates(
        TrayWindowStates::Context{
            this, controls_.popupMenuTray, controls_.menuItemTrayRestore,
            controls_.menuItemTrayHide, [this] { return IsRunningNormally(); },
            [this] { return exitRequested_ || systemShuttingDown_; },
            [this] { return optionsForm_ && optionsForm_->isVisible(); },
            [this] {
                if (schedule_.triggering || soundQueue_.IsSoundPlaying()) {
                    return TrayIconState::Playing;
                }
                return schedule_.engaged ? TrayIconState::Engaged : TrayIconState::Disengaged;
            },
            programFolder + "icons/", [this](int place) { UpdateMenuForPlacement(place); }},
        WindowStateSettingsFrom(settings_));
    desktop_.AttachInstanceService(new SingleInstance(
        *windowStates_,
        SingleInstance::Hooks{[this] { return settings_.Bool("CheckBoxOnlyOne"); },
                              [this] { controls_.timerDeferredCommandlineProcess->start(); },
                              [] { QApplication::beep(); },
                              [this](const QString& title, const QString& text, int seconds) {
                                  windowStates_->ShowTrayBalloon(title, text, seconds);
                              }},
        QCoreApplication::arguments().mid(1), {}, this));
    DesktopHelpLinks::Context help;
    help.window = this;
    help.programFolder = programFolder;
    help.setStatusText = [this](const QString& text) { SetStatusText(text.toStdString(), false); };
    desktop_.AttachHelpLinks(std::make_unique<DesktopHelpLinks>(std::move(help)));
    settingsManager_.SetApplyTarget(this);

    ConnectControls();
    ConnectMenus();

    // The program's own command line waits for the first turn of the event loop.
    ownCommandLinePending_ = true;
    controls_.timerDeferredCommandlineProcess->start();
}

TMainForm::~TMainForm() {
    // A window destroyed without closing (a failed start) still releases its sound.
    soundQueue_.ReleaseSoundPlayer();
    operationsLog_.Finish();
    // The dialog's controller and binding use the settings, the sound lists and the settings
    // file, which the member order would destroy first.
    optionsForm_.reset();
}

TOptionsForm& TMainForm::OptionsForm() {
    if (optionsForm_) {
        return *optionsForm_;
    }
    // Made at its first use, not at start-up: most nights never open it, and its many controls
    // cost start-up time and memory. Its controls show the current settings from the start,
    // and its log page the log file as it stands.
    optionsForm_ = std::make_unique<TOptionsForm>();
    optionsController_ =
        new OptionsController(*optionsForm_, settings_, settingsManager_, soundLists_,
                              OptionsController::Hooks{
                                  [this] { return CurrentPlacement(); },
                                  [this] { operationsLog_.Clear(); },
                                  [this] { OpenVolumeMixerMenuItemClick(); },
                                  [this](const std::string&) { desktop_.ShowHelpContents(); },
                              });
    logView_ = std::make_unique<PlainTextLogView>(optionsForm_->RichEditLog());
    operationsLog_.AttachView(logView_.get());
    return *optionsForm_;
}

void TMainForm::ConnectControls() {
    const MainFormControls& c = controls_;
    connect(c.buttonResetTimer, &QPushButton::clicked, this,
            [this] { scheduler_.ResetTimer(true); });
    connect(c.checkBoxEngage, &QCheckBox::toggled, this, &TMainForm::CheckBoxEngageClick);
    connect(c.timerCheckTriggerEvent, &QTimer::timeout, this,
            [this] { scheduler_.CheckTriggerEvent(); });
    connect(c.timerDeferredCommandlineProcess, &QTimer::timeout, this,
            &TMainForm::TimerDeferredCommandlineProcessTimer);
    connect(c.timerDelayedStartup, &QTimer::timeout, this, &TMainForm::TimerDelayedStartupTimer);
    connect(c.timerFirstDisplay, &QTimer::timeout, this, &TMainForm::TimerFirstDisplayTimer);
    // The alert pop-up has no messages to empty until the desktop integration brings it.
    connect(c.timerKludgeAlert, &QTimer::timeout, c.timerKludgeAlert, &QTimer::stop);
}

void TMainForm::ConnectMenus() {
    const MainFormControls& c = controls_;
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(c.exitItem, [this] { Exit(); });
    on(c.menuItemTrayExit, [this] { Exit(); });
    // The file dialogs belong to the options dialog, which must exist for them.
    on(c.menuItemLoadSettingsFrom, [this] {
        OptionsForm();
        settingsManager_.LoadSettingsFrom();
    });
    on(c.menuItemSaveSettingsAs, [this] {
        OptionsForm();
        settingsManager_.SaveSettingsAs();
    });
    on(c.mainMenuEditOptions, [this] { OptionsandPreferencesItemClick(); });
    on(c.viewOptions1, [this] { OptionsandPreferencesItemClick(); });
    on(c.simulateEpisodeMenuItem, [this] { playback_.SimulateEpisode(); });
    on(c.simulatetestepisode1, [this] { playback_.SimulateEpisode(); });
    on(c.stopSoundsMenuItem, [this] { soundQueue_.StopAllSounds(); });
    on(c.clearEventHistoryLogMenuItem, [this] { controls_.memoEventHistory->clear(); });
    on(c.clearEventHistoryLogTrayMenuItem, [this] { controls_.memoEventHistory->clear(); });
    on(c.engageTimerMenuItem, [this](bool checked) { EngageTimerMenuItemClick(checked); });
    on(c.resetTimerTrayMenuItem, [this] { scheduler_.ResetTimer(true); });
    on(c.menuItemTrayRestore, [this] { windowStates_->RestoreFromTray(); });
    on(c.menuItemTrayHide, [this] { windowStates_->HideToTray(); });
    on(c.menuItemToggleDocking, [this] { windowStates_->ToggleDocking(); });
    on(c.mainMenuItemToggleDocking, [this] { windowStates_->ToggleDocking(); });
    on(c.itemTestAlertBox, [this] { windowStates_->ShowTestAlert(); });
    on(c.itemTestAlertBox2, [this] { windowStates_->ShowTestAlert(); });
    on(c.openVolumeMixerMenuItem, [this] { OpenVolumeMixerMenuItemClick(); });
    on(c.learmMoreMenuItem, [this] { desktop_.LearnMoreAboutLucidDreaming(); });
    on(c.helpContentsItem, [this] { desktop_.ShowHelpContents(); });
    on(c.visitHomepageItem, [this] { desktop_.VisitHomepage(); });
    on(c.visitForumItem, [this] { desktop_.VisitForum(); });
    on(c.aboutItem, [this] { desktop_.ShowAbout(); });
    on(c.aboutMenuItem2, [this] { desktop_.ShowAbout(); });
    on(c.updateCheckItem, [this] { desktop_.CheckForUpdates(""); });
    on(c.checkforupdates1, [this] { desktop_.CheckForUpdates(""); });
}

bool TMainForm::IsRunningNormally() const {
    return startupComplete_ && !exitRequested_ && !systemShuttingDown_ && !loadingSettings_;
}

void TMainForm::CheckBoxEngageClick() {
    // The box and the tray item always agree.
    QSignalBlocker blocker(controls_.engageTimerMenuItem);
    controls_.engageTimerMenuItem->setChecked(controls_.checkBoxEngage->isChecked());
    scheduler_.SyncEngagedState();
}

void TMainForm::EngageTimerMenuItemClick(bool checked) {
    {
        QSignalBlocker blocker(controls_.checkBoxEngage);
        controls_.checkBoxEngage->setChecked(checked);
    }
    scheduler_.SyncEngagedState();
}

void TMainForm::OpenVolumeMixerMenuItemClick() {
    desktop_.OpenVolumeMixer();
    // The mixer lists a program only while it plays: half-volume test sound.
    playback_.PlaySoundFile("test", 500);
}
