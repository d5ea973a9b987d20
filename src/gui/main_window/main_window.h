#pragma once

#include <memory>
#include <string>

#include <QMainWindow>

#include "core/config/app_folders.h"
#include "core/config/settings.h"
#include "core/config/settings_apply_target.h"
#include "core/config/settings_manager.h"
#include "core/config/settings_ports.h"
#include "core/engine/engine_ports.h"
#include "core/engine/episode_playback.h"
#include "core/engine/episode_schedule.h"
#include "core/engine/episode_scheduler.h"
#include "core/engine/operations_log.h"
#include "core/engine/queue_episode_sounds.h"
#include "core/engine/settings_engine_options.h"
#include "core/sound/sound_lists.h"
#include "core/sound/sound_queue.h"
#include "gui/desktop/desktop_services_hub.h"
#include "gui/main_window/main_form_controls.h"

class TrayWindowStates;
class OptionsController;
class PlainTextLogView;
class TOptionsForm;

// What the main window works with from the outside world. Every member left null gets the real
// one (XDG folders, GStreamer, message boxes, the XDG autostart entry, the wall clock); tests
// pass their own.
struct MainFormEnvironment {
    const SystemPaths* paths = nullptr;
    AudioBackend* audio = nullptr;
    UserMessages* messages = nullptr;
    AutostartEntry* autostart = nullptr;
    const Clock* clock = nullptr;
};

// The program's main window. It owns the run-time state and wires the core pieces together: the
// episode scheduler and playback, the sound lists and queue, the settings, the operations log, and
// the desktop services. The rules live in those pieces; the window routes clicks, timers and
// their outputs.
class TMainForm : public QMainWindow,
                  private EngineOutput,
                  private EngageControls,
                  private SettingsApplyTarget,
                  private UserMessages {
    Q_OBJECT

public:
    explicit TMainForm(const MainFormEnvironment& environment = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The set-up step (runs once): folders, operations log, settings, single instance. Answers
    // false when another copy runs and this one must leave without saving anything.
    bool SetUp();
    // Whether set-up decided the window starts hidden ("Start minimized" or hidden at last exit).
    bool StartsHidden() const { return startsHidden_; }

    // Start-up complete, no exit requested, the session not ending, settings not being loaded.
    bool IsRunningNormally() const;
    // The real exit: saves the settings and ends the program, whatever "Close button minimizes".
    void Exit();
    // The desktop session ends: exit at once, saving the settings.
    void SessionEnding();
    // The session manager asks for the program's data: the settings are saved, nothing else
    // changes (it may be a checkpoint, or a log-out that is cancelled later).
    void CommitSessionData();

    // For the tests and the desktop integration.
    const MainFormControls& Controls() const { return controls_; }
    EpisodeScheduler& Scheduler() { return scheduler_; }
    EpisodePlayback& Playback() { return playback_; }
    SoundQueue& Queue() { return soundQueue_; }
    Settings& CurrentSettings() { return settings_; }
    SettingsManager& SettingsFile() { return settingsManager_; }
    const AppFolders& Folders() const { return folders_; }
    // The options dialog, made at its first use.
    TOptionsForm& OptionsForm();
    bool HasOptionsForm() const { return optionsForm_ != nullptr; }
    bool ExitRequested() const { return exitRequested_; }
    bool StartupComplete() const { return startupComplete_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ConnectControls();
    void ConnectMenus();

    // Timers.
    void TimerDeferredCommandlineProcessTimer();
    void CompleteStartup();
    void TimerDelayedStartupTimer();
    void TimerFirstDisplayTimer();

    // Handlers.
    void CheckBoxEngageClick();
    void EngageTimerMenuItemClick(bool checked);
    void OptionsandPreferencesItemClick();
    void OpenVolumeMixerMenuItemClick();

    // FormCloseQuery: answers whether the window may close.
    bool FormCloseQuery();
    // Saves, releases the player; the end banner follows when the window is destroyed.
    void ShutDown();

    // EngineOutput.
    void AddHistoryLine(const std::string& text) override;
    void LogOperation(const std::string& text) override;
    void SetStatusText(const std::string& text, bool paintNow) override;
    void Beep() override;
    // EngageControls.
    bool EngageChecked() const override;
    void ShowEngaged(bool engaged) override;
    void SetTriggerTimerEnabled(bool enabled) override;
    // UserMessages.
    void ShowUserMessage(const std::string& text) override;
    // SettingsApplyTarget.
    void RecordFloatRect(Settings& settings) override;
    void StoreWindowValues(Settings& settings) override;
    bool IsWindowHidden() const override;
    long long CurrentPlacement() const override;
    void RestoreWindowValues(const Settings& settings) override;
    void SetPlacement(long long place) override;
    void FitFormToDesktopLoosely() override;
    void SetLoadingSettings(bool loading) override { loadingSettings_ = loading; }
    void ShowHideFromTaskbarBox(bool visible) override;
    void ClearHotKeys() override {}
    void UpdateMenuForPlacement(long long placement) override;
    void SetIntroPanelVisible(bool visible) override;
    void SetDockStretch(bool) override {}
    void SetDockMode(long long) override {}
    void SetDockingAllowed(bool allowed) override;
    void SetMinimizeToTray(bool) override {}
    void ApplyTaskbarRule(bool) override;
    void CheckEpisodesFinished() override { scheduler_.CheckEpisodesFinished(); }
    void RecordSoundListChecks() override { soundLists_.RecordSoundListChecks(); }
    void UpdateTrayIconVisibility() override;
    void ReAssertOnTop(bool force) override;

    // The real services, used where the environment gives none.
    std::unique_ptr<SystemPaths> ownPaths_;
    std::unique_ptr<AudioBackend> ownAudio_;
    std::unique_ptr<AutostartEntry> ownAutostart_;
    std::unique_ptr<Clock> ownClock_;
    const SystemPaths& paths_;
    AudioBackend& audio_;
    UserMessages& messages_;
    AutostartEntry& autostart_;
    const Clock& clock_;

    MainFormControls controls_;
    std::unique_ptr<PlainTextLogView> logView_;
    std::unique_ptr<TOptionsForm> optionsForm_;
    // Lives with the dialog (its child): the dialog's commands and its binding to the settings.
    OptionsController* optionsController_ = nullptr;
    TrayWindowStates* windowStates_ = nullptr;
    DesktopServicesHub desktop_;

    AppFolders folders_;
    Settings settings_;
    SettingsManager settingsManager_;
    OperationsLog operationsLog_;
    SoundQueue soundQueue_;
    SoundLists soundLists_;
    EpisodeSchedule schedule_;
    SettingsEngineOptions engineOptions_;
    QueueEpisodeSounds episodeSounds_;
    EpisodePlayback playback_;
    EpisodeScheduler scheduler_;

    bool exitRequested_ = false;
    bool systemShuttingDown_ = false;
    bool setupDone_ = false;
    bool startupComplete_ = false;
    bool loadingSettings_ = false;
    bool ownCommandLinePending_ = false;
    // Set once this copy may keep running: until then a close neither hides nor saves.
    bool closeQueryAttached_ = false;
    bool startsHidden_ = false;
    bool shownOnce_ = false;
    bool shutDown_ = false;
};
