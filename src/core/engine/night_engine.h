#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/config/app_folders.h"
#include "core/config/settings.h"
#include "core/config/settings_manager.h"
#include "core/config/settings_ports.h"
#include "core/config/system_paths.h"
#include "core/engine/engine_ports.h"
#include "core/engine/episode_playback.h"
#include "core/engine/episode_schedule.h"
#include "core/engine/episode_scheduler.h"
#include "core/engine/gentle_audio_backend.h"
#include "core/engine/night_cues.h"
#include "core/engine/night_plan_runner.h"
#include "core/engine/operations_log.h"
#include "core/engine/queue_episode_sounds.h"
#include "core/engine/repeating_timer.h"
#include "core/engine/room_check.h"
#include "core/engine/sleep_inhibitor.h"
#include "core/engine/stay_awake.h"
#include "core/journal/guarded_journal.h"
#include "core/journal/journal_store.h"
#include "core/journal/night_journal.h"
#include "core/sound/audio_device.h"
#include "core/sound/sound_lists.h"
#include "core/sound/sound_queue.h"
#include "core/training/training_session.h"
#include "core/util/clock.h"

// What the night engine works with from the outside world. Each service outlives the engine.
struct NightServices {
    const SystemPaths& paths;
    AudioBackend& audio;
    UserMessages& messages;
    AutostartEntry& autostart;
    const Clock& clock;
    // Keeps the computer awake while engaged; none keeps nothing awake.
    SleepInhibitor* sleep = nullptr;
    // The dream journal's storage, opened at set-up; none records nothing.
    JournalStore* journal = nullptr;
    // A connection of the night's own to the same journal, written on a thread of its own so that
    // the window's thread never waits on the file; with it, `post` runs a task later on the
    // engine's thread (the window's event loop). Without it the night writes through `journal`.
    JournalStore* nightJournal = nullptr;
    NightJournal::Post post = nullptr;
    // With `post`: the sound folders are walked on a thread of their own, and the lists handed
    // over through `post`; otherwise they are walked on the engine's thread.
    bool walkSoundsAside = false;
    // The timer of the 5-second trigger check, on the engine's thread; none ticks never, and
    // whoever holds the engine runs CheckTriggerEvent itself.
    RepeatingTimer* triggerTimer = nullptr;
    // The draws of the night plans (reply tones, windows, fair nights): a whole number in
    // [low, high], every value equally likely; none draws from the program's generator.
    std::function<int(int low, int high)> random = nullptr;
    // The microphone's level, for the room check (an option); none judges "no microphone".
    RoomListener* room = nullptr;
};

// The night: the settings and their file, the sound lists and the sound queue, the episode
// schedule, scheduler and playback, the operations log and the dream journal. It is made before any
// window and destroyed after the last one; the main window, the tray and the other desktop parts
// are views and controllers of it. Plain C++, so every rule of the night runs without a window.
class NightEngine : private EngineOutput,
                    private EngagedFollower,
                    private SettingsFollower,
                    private UserMessages,
                    private EpisodeTrigger {
public:
    explicit NightEngine(const NightServices& services);
    // Ends the night in a fixed order before any member goes: the sound stops and its player is
    // released, then the operations log writes its end banner.
    ~NightEngine() override;
    NightEngine(const NightEngine&) = delete;
    NightEngine& operator=(const NightEngine&) = delete;

    // Where the night shows itself; nullptr (the default) shows nothing. A view detaches itself
    // before it is destroyed.
    void SetView(NightView* view) { view_ = view; }

    // The night's part of set-up: the program's folders, the operations log (a failure to open it
    // is shown to the user), the journal (Journal.sqlite in the configuration folder; a failure
    // is noted in the history and the log, and the program goes on without it) and a first quiet
    // read of the settings.
    void SetUp();
    // Start-up complete: the sound lists are scanned and the schedule starts, engaging when the
    // options ask for it. The status line says when the night is not engaged, and the very
    // first start greets the user in the history with the steps to a first night.
    void CompleteStartup();
    static constexpr const char* kWelcomeText =
        "Welcome: set the times in Edit > Edit Options, try Tools > Find my volume, then tick "
        "\"Engage Somnicue\" at bedtime. Help > Help contents walks through the first night.";
    static constexpr const char* kNotEngagedText =
        "Not engaged: tick \"Engage Somnicue\" at bedtime.";
    // The user asks to engage or disengage (the engage box or its tray item); the views show the
    // outcome through NightView::ShowEngaged.
    void Engage(bool engaged);
    // The night is engaged: the one engaged state, which the check box and the tray item show.
    bool Engaged() const { return schedule_.engaged; }
    // The trigger check runs every 5 s exactly while the night is engaged (until the shutdown).
    bool TriggerTimerRunning() const { return triggerTimer_.IsRunning(); }
    // The trigger check, run by the trigger timer.
    void CheckTriggerEvent();
    // The user or another program asks the program to end: from now on no queued sound starts.
    void RequestExit() { exitRequested_ = true; }
    // The desktop session ends: the program exits at once.
    void EndSession() { exitRequested_ = sessionEnding_ = true; }
    // Another program asked this one to end (a signal): it must end whatever happens, so from now
    // on messages go to the operations log only and no box waits for a user who may be gone.
    void ExitOnSignal() { exitRequested_ = exitOnSignal_ = true; }
    // The end of the night: the sound stops and its player is released.
    void ShutDown();
    // The sleeper woke up: the sounds stop and the night disengages, noted with the time. With
    // nothing playing and nothing engaged there is nothing to note: the status line says so.
    void ImAwake();
    // "Stop episode and sounds": silence at once, and the status line and tray icon show the
    // night's state again (the countdown while engaged) instead of the sound that was playing.
    void StopSounds();
    // Where "No sound output", a cue other than the trained one and a cue not heard in the room
    // are raised beyond the history, log and status line (a tray balloon); empty (the default)
    // raises them nowhere else.
    void SetSoundOutputAlarm(std::function<void(const std::string& text)> alarm) {
        soundOutputAlarm_ = std::move(alarm);
    }
    // Makes sure the night can be heard, silently: at the first trigger check after engaging
    // (not in the engage itself, which may come with start-up: the check starts the media layer,
    // which start-up does not pay for) and before each episode, which starts when the output has
    // answered. When it cannot, says so in the status line, the history, the log and the alarm,
    // once the answer comes (not when the night has disengaged meanwhile). The check runs off
    // this thread.
    void CheckSoundOutput();

    // Start-up complete, no exit requested, the session not ending, settings not being loaded.
    bool IsRunningNormally() const;
    bool StartupComplete() const { return startupComplete_; }
    bool ExitRequested() const { return exitRequested_; }
    bool SessionEnding() const { return sessionEnding_; }

    // A line the user must see now and find again later: history and operations log.
    void ReportError(const std::string& text) { EngineOutput::ReportError(text); }

    const AppFolders& Folders() const { return folders_; }
    // The running executable's folder, ending with "/"; known before set-up.
    std::string ProgramFolder() const;
    const Clock& WallClock() const { return services_.clock; }
    const EpisodeSchedule& Schedule() const { return schedule_; }
    Settings& CurrentSettings() { return settings_; }
    SettingsManager& SettingsFile() { return settingsManager_; }
    OperationsLog& Log() { return operationsLog_; }
    SoundQueue& Queue() { return soundQueue_; }
    SoundLists& Sounds() { return soundLists_; }
    // A recorded message was kept at `path`: noted in the log, and the sound lists walk the
    // folders again (aside, with a `post`), so tonight's episodes may choose it.
    void TakeInRecordedMessage(const std::string& path);
    EpisodeScheduler& Scheduler() { return scheduler_; }
    EpisodePlayback& Playback() { return playback_; }
    // The journal the windows read and write (reports). Every call throws JournalError while
    // there is no usable journal ("The journal is not open: <why>"), or when it fails.
    JournalStore& Journal() { return journal_; }
    // A pre-sleep training that has ended, written as the night is: off this thread, kept until
    // the journal takes it, a failure told in the history and the log.
    void RecordTraining(const TrainingRecord& training) { nightJournal_.TrainingEnded(training); }
    // "Simulate/test episode": an episode out of the schedule, led in as a scheduled one is; it
    // waits for the sound lists while the first walk of the folders goes on. With the room check
    // on, it is listened for as a night's episode is (room_check.h), not journalled.
    void SimulateEpisode();
    // The sleeper answered (any key or click in the main window, the tray icon): counts while the
    // night plan's reply tones look for sleep onset, and confirms the wake-back-to-bed practice
    // round while it waits for that. Answers whether the plan was waiting for it.
    bool SleeperReplied();
    // The wake-back-to-bed practice: one training round with the night's cue, started at the
    // alarm and run while the night stays engaged. The trigger check steps it; a window showing
    // it may step it more often, confirm or cancel it. However it ends, the night goes on from
    // that moment. Disengaging the night cancels it.
    TrainingSession& Practice() { return practice_; }
    // Where the practice shows itself as it starts (the training dialog in practice mode);
    // empty (the default) shows it nowhere.
    void SetPracticeShown(std::function<void()> shown) { practiceShown_ = std::move(shown); }

private:
    // EngineOutput: the history, status line and beep go to the view, log lines to the log.
    void AddHistoryLine(const std::string& text) override;
    void LogOperation(const std::string& text) override { operationsLog_.LogOperation(text); }
    void SetStatusText(const std::string& text, bool paintNow) override;
    void Beep() override;
    // EngagedFollower: the trigger timer runs while engaged, the view shows the state, the night
    // is kept awake and recorded.
    void EngagedChanged(bool engaged) override;
    // SettingsFollower: a finished night disengages, the dialog's sound checks are recorded.
    void FollowSettings(long long placement) override;
    // UserMessages of the night (settings file, log file): each is written to the operations
    // log too, and shown in a box unless the program ends on a signal.
    void ShowUserMessage(const std::string& text) override;
    // Holds the sleep inhibitor while engaged (with the option on) and while the episode that
    // ended the night still plays.
    void UpdateStayAwake();
    // EpisodeTrigger: the scheduler's episodes check the sound output first, and are recorded.
    void TriggerEpisode(const std::string& label) override;
    // Asks the sound output off this thread and calls `then` with its answer, unless the engine
    // is gone or the program ends by then. The trigger check waits for it.
    void ProbeSoundOutput(std::function<void(const DeviceResult&)> then);
    // Says that the sound output cannot be used (status line, history, log, alarm); answers the
    // error line.
    std::string ReportNoSoundOutput(const DeviceResult& output);
    NightSettings CurrentNightSettings() const;
    // After a stop, the status line (and so the tray icon) shows the night's state.
    void ShowStateAfterStop();
    // Once the queued sounds have played out by themselves: a test episode or a preview leaves
    // no ".. playing" line behind, and the view stops showing sounds as playing.
    void ShowStateAfterSounds();
    // Runs `episode` with the silent lead-in armed for its first sound.
    void LeadIn(const std::function<void()>& episode);
    // The night plan's part of the engage: the night's cues are decided, the plan starts, and
    // the journal learns both.
    void StartNightPlan();
    NightPlanRunner::Hooks PlanHooks();
    // The night plan's reply tone: its own sound (never a cue) at the reply-tone volume, or the
    // night's chime when the program folder lacks it.
    static constexpr const char* kReplyToneSound = "ReplyTone/tone";
    void PlayReplyTone();
    // The wake-back-to-bed alarm: the practice round starts, led in as an episode is.
    void StartPractice();
    // The practice round has ended: the night plan goes on.
    void PracticeEnded();
    // The room check's part of the trigger check: the microphone opens at the check before an
    // episode, and a cue it went quiet on is judged.
    void CheckRoom();
    // The episode goes to the journal, after the room check when that listens for its cue.
    void RecordEpisode(EpisodeRecord episode);
    // Hands an episode whose cue sounds to the room check; answers whether it listens for it.
    bool ListenForCue(const EpisodeRecord& episode, bool toJournal);
    // The test episode, once the room check has the room's level before it.
    void PlayTestEpisode();
    // The engaged night's cue: the enabled chimes and messages.
    CueSounds CurrentCueSounds();
    // A balloon, where one is raised.
    void Alarm(const std::string& text);

    const NightServices services_;
    NightView* view_ = nullptr;
    UntickedTimer untickedTimer_;  // the trigger timer when the services give none
    RepeatingTimer& triggerTimer_;

    // Declared so that each member comes after what it refers to: destroyed in reverse order,
    // nothing outlives what it uses. No member calls another while being destroyed.
    AppFolders folders_;
    Settings settings_;
    SettingsManager settingsManager_;  // settings_, folders_
    OperationsLog operationsLog_;
    GuardedJournal journal_;     // the journal service
    NightJournal nightJournal_;  // journal_, reports through this engine
    RoomCheck roomCheck_;        // settings_, nightJournal_, reports through this engine
    StayAwake stayAwake_;        // reports through this engine
    GentleAudioBackend audio_;   // settings_, the audio service
    SoundQueue soundQueue_;      // audio_, reports through this engine
    SoundLists soundLists_;      // settings_, soundQueue_, playback_ (called only once running)
    EpisodeSchedule schedule_;
    QueueEpisodeSounds episodeSounds_;   // soundLists_, soundQueue_
    EpisodePlayback playback_;           // schedule_, settings_, episodeSounds_
    EpisodeScheduler scheduler_;         // schedule_, settings_, episodeSounds_, playback_
    NightCues nightCues_;                // settings_
    NightPlanRunner planRunner_;         // settings_, scheduler_, playback_, nightJournal_
    std::string replyToneChime_;         // the night's chime for reply tones without their tone
    bool replyToneMissingTold_ = false;  // the log has said the reply tone's file is missing
    std::unique_ptr<TrainingNight> practiceSounds_;  // soundLists_, soundQueue_, playback_
    TrainingSession practice_;  // settings_, practiceSounds_, tells planRunner_ its end

    bool startupComplete_ = false;
    bool firstStart_ = false;
    std::string lastStatus_;  // the status line's text
    bool exitRequested_ = false;
    bool sessionEnding_ = false;
    bool exitOnSignal_ = false;
    bool soundOutputCheckDue_ = false;  // engaged since the last check
    bool soundOutputAsked_ = false;     // a check of the output waits for its answer
    // The output's answer for the episode the trigger check is starting.
    std::optional<DeviceResult> episodeOutput_;
    // Answers that come after the engine has gone find this gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The silent lead-in the next sound opened starts with: armed as an episode starts, taken by
    // the episode's first sound.
    int pendingLeadInMs_ = 0;
    std::function<void(const std::string& text)> soundOutputAlarm_;
    std::function<void()> practiceShown_;
};

// How often the trigger check runs while engaged.
inline constexpr int kTriggerCheckIntervalMs = 5000;

// Said when the sound output cannot be opened.
inline constexpr const char* kNoSoundOutputText =
    "No sound output: tonight's cues will not be heard";
