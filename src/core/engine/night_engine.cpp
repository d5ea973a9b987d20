#include "core/engine/night_engine.h"

#include <filesystem>
#include <string>
#include <utility>

#include "core/config/settings_table.h"
#include "core/training/engine_training_night.h"
#include "core/update/updater_handoff.h"
#include "core/util/file_checks.h"
#include "core/util/random.h"
#include "core/util/time_text.h"

namespace {

// The nights read back for the stepping volume's start: enough to find the latest with an
// episode after a holiday.
constexpr int64_t kCueHistorySeconds = int64_t{60} * 24 * 3600;

}  // namespace

NightEngine::NightEngine(const NightServices& services)
    : services_(services),
      triggerTimer_(services.triggerTimer != nullptr ? *services.triggerTimer : untickedTimer_),
      settingsManager_(settings_, folders_, *this, services.autostart,
                       services.paths.ExecutablePath()),
      operationsLog_(services.clock),
      journal_(services.journal),
      nightJournal_(services.nightJournal != nullptr
                        ? NightJournal(
                              services.nightJournal,
                              [this](const std::string& text) { ReportError(text); }, services.post)
                        : NightJournal(services.journal != nullptr ? &journal_ : nullptr,
                                       [this](const std::string& text) { ReportError(text); })),
      roomCheck_(services.room, RoomCheck::Hooks{
                                    [this] { return settings_.Bool(kListenForCue); },
                                    [this](EpisodeRecord episode) {
                                        nightJournal_.EpisodePlayed(std::move(episode));
                                    },
                                    [this](const std::string& text) { ReportError(text); },
                                    [this](const std::string& text) { LogOperation(text); },
                                    [this](const std::string& text) { Alarm(text); },
                                }),
      stayAwake_(services.sleep, *this),
      audio_(services.audio, GentleAudioBackend::Hooks{
                                 [this] { return static_cast<int>(settings_.Int(kFadeInMs)); },
                                 [this] { return static_cast<int>(settings_.Int(kVolumeCap)); },
                                 [this] { UpdateStayAwake(); },
                                 [this] { return std::exchange(pendingLeadInMs_, 0); },
                             }),
      soundQueue_(audio_, SoundQueue::Hooks{
                              [this] { return IsRunningNormally(); },
                              [this](const std::string& text) { ReportError("ERROR: " + text); },
                              [this] { ShowStateAfterSounds(); },
                          }),
      soundLists_(SoundLists::Hooks{
          {[this] { return settings_.Lines(kDisabledChimes); },
           [this](const std::vector<std::string>& lines) {
               settings_.SetLines(kDisabledChimes, lines);
           }},
          {[this] { return settings_.Lines(kDisabledMessages); },
           [this](const std::vector<std::string>& lines) {
               settings_.SetLines(kDisabledMessages, lines);
           }},
          [this] { Beep(); },
          [this] { soundQueue_.StopAllSounds(); },
          [this](const std::string& path, int volume) { playback_.PlaySoundFile(path, volume); },
          services.walkSoundsAside ? services.post : nullptr,
      }),
      episodeSounds_(soundLists_, soundQueue_),
      playback_(services.clock, settings_, *this, episodeSounds_, schedule_),
      scheduler_(schedule_, services.clock, settings_, *this, *this, episodeSounds_, *this),
      nightCues_(settings_, services.random ? services.random : RandomUniform),
      planRunner_(settings_, *this, PlanHooks(), services.random ? services.random : RandomUniform),
      practiceSounds_(std::make_unique<EngineTrainingNight>(*this)),
      practice_(services.clock, settings_, *practiceSounds_) {
    settingsManager_.AddFollower(this);
    practice_.SetEndedHook([this] { PracticeEnded(); });
    scheduler_.SetCountdownSource([this] {
        return planRunner_.Countdown(services_.clock.Now(), settings_.Bool(kHideCountdown));
    });
    nightJournal_.SetCueWarning([this](const std::string& text) {
        ReportError(text);
        Alarm(text);
    });
}

NightEngine::~NightEngine() {
    triggerTimer_.Stop();
    view_ = nullptr;
    exitRequested_ = true;
    stayAwake_.Follow(false);
    soundQueue_.ReleaseSoundPlayer();
    roomCheck_.Finish();  // a cue still listened for goes to its night
    nightJournal_.NightDisengaged(services_.clock.Now());
    nightJournal_.WriteUnwritten();  // the last chance for what a locked journal kept out
    operationsLog_.Finish();
}

std::string NightEngine::ProgramFolder() const {
    return std::filesystem::path(services_.paths.ExecutablePath()).parent_path().string() + "/";
}

void NightEngine::SetUp() {
    SetUpApplicationFolders(folders_, services_.paths);
    // Tells an installed updater where this copy keeps its data; silent when it cannot.
    WriteUpdaterRedirectFileAtSetUp(folders_, services_.paths);
    soundLists_.SetSoundFolders(folders_.programSoundsFolder, folders_.dataSoundsFolder);
    playback_.SetProgramSoundsFolder(folders_.programSoundsFolder);
    operationsLog_.Create(folders_.dataFolder, nullptr,
                          [this](const std::string& text) { ShowUserMessage(text); });
    soundLists_.SetLimitReport([this](const std::string& text) { LogOperation(text); });
    // An unreadable ConfigDir.ini leaves the default folders; the user is told why, now that
    // the operations log can keep it too.
    if (!folders_.configDirProblem.empty()) {
        ShowUserMessage(folders_.configDirProblem);
    }
    const std::string journalPath = folders_.dataFolder + "Journal.sqlite";
    if (services_.nightJournal != nullptr && services_.journal != nullptr) {
        // The windows' connection first, on this thread, so that the two never migrate the
        // file at once; its failure is the night's too, and the night tells it.
        try {
            journal_.Open(journalPath);
        } catch (const JournalError&) {
        }
    }
    nightJournal_.Open(journalPath);
    // A first, quiet read, so that the single-instance option is known.
    settingsManager_.LoadSettingsQuietly();
    // Settings that were never applied: no copy has run with this configuration folder before.
    firstStart_ = !settings_.Bool(kFirstUse);
}

void NightEngine::CompleteStartup() {
    startupComplete_ = true;
    soundLists_.RefreshSoundLists();
    scheduler_.StartUp();
    if (firstStart_) {
        AddHistoryLine(kWelcomeText);
    }
    // Engaged, the countdown shows; otherwise the status line says so instead of staying empty.
    if (!schedule_.engaged) {
        SetStatusText(kNotEngagedText, false);
    }
}

void NightEngine::Engage(bool engaged) {
    scheduler_.SetEngaged(engaged);
}

void NightEngine::ShutDown() {
    exitRequested_ = true;
    triggerTimer_.Stop();
    soundQueue_.ReleaseSoundPlayer();
    UpdateStayAwake();
    roomCheck_.Finish();
    nightJournal_.NightDisengaged(services_.clock.Now());
}

void NightEngine::ImAwake() {
    const bool idle = !schedule_.engaged && !schedule_.triggering &&
                      !soundQueue_.IsSoundPlaying() && soundQueue_.PendingSounds().empty();
    if (idle) {
        const std::string text = "I'm awake: nothing was playing and the timer is not engaged.";
        AddHistoryLine(text);
        SetStatusText(text, false);
    } else {
        ReportError("I'm awake: sounds stopped and disengaged for the rest of the night on " +
                    NowText(false, true, services_.clock) + ".");
    }
    nightJournal_.ImAwake(services_.clock.Now());
    roomCheck_.CancelTestCue();
    const bool wasEngaged = schedule_.engaged;
    soundQueue_.StopAllSounds();
    scheduler_.SetEngaged(false);
    if (!idle && !wasEngaged) {
        ShowStateAfterStop();  // disengaging said nothing: the night was not engaged
    }
}

void NightEngine::StopSounds() {
    roomCheck_.CancelTestCue();
    soundQueue_.StopAllSounds();
    ShowStateAfterStop();
}

void NightEngine::ShowStateAfterSounds() {
    // Mid-episode the episode's own lines stand; once the program ends nothing is shown.
    if (schedule_.triggering || !IsRunningNormally() || view_ == nullptr) {
        return;
    }
    // Only a line that says what plays is replaced: a night's episode is followed at once by the
    // countdown or the night's end, which stand, so a night whose cues were left out shows the
    // same lines as one whose cues played.
    if (!schedule_.engaged && lastStatus_.starts_with(".. playing")) {
        SetStatusText("Sounds finished. Not engaged.", false);
    }
    view_->ShowSoundsEnded();
}

void NightEngine::ShowStateAfterStop() {
    if (schedule_.engaged) {
        scheduler_.UpdateCountdownDisplay();
    } else {
        SetStatusText("Sounds stopped. Not engaged.", false);
    }
}

void NightEngine::CheckSoundOutput() {
    ProbeSoundOutput([this](const DeviceResult& output) {
        if (!output.ok && schedule_.engaged) {
            ReportNoSoundOutput(output);
        }
    });
}

void NightEngine::ProbeSoundOutput(std::function<void(const DeviceResult&)> then) {
    soundOutputAsked_ = true;
    audio_.ProbeOutput([this, alive = std::weak_ptr<bool>(alive_),
                        then = std::move(then)](const DeviceResult& output) {
        if (alive.expired()) {
            return;
        }
        soundOutputAsked_ = false;
        if (!exitRequested_) {
            then(output);
        }
    });
}

std::string NightEngine::ReportNoSoundOutput(const DeviceResult& output) {
    SetStatusText(std::string(kNoSoundOutputText) + ".", false);
    std::string error = "ERROR: " + std::string(kNoSoundOutputText) + " (" + output.text + ").";
    ReportError(error);
    Alarm(kNoSoundOutputText);
    return error;
}

void NightEngine::Alarm(const std::string& text) {
    if (soundOutputAlarm_) {
        soundOutputAlarm_(text);
    }
}

void NightEngine::CheckTriggerEvent() {
    // What a locked journal kept out is written soon after the lock goes.
    nightJournal_.WriteUnwritten();
    if (soundOutputAsked_ || soundLists_.ListsPending()) {
        return;  // the next step waits for the output's answer, or for the first sound lists
    }
    CheckRoom();
    if (planRunner_.Active() && schedule_.engaged) {
        practice_.Tick();
        planRunner_.Check(services_.clock.Now());
        scheduler_.UpdateCountdownDisplay();
    } else if (scheduler_.EpisodeDue()) {
        // The episode starts once the output has answered, and tells what it answered.
        soundOutputCheckDue_ = false;
        ProbeSoundOutput([this](const DeviceResult& output) {
            episodeOutput_ = output;
            scheduler_.CheckTriggerEvent();  // nothing starts if the night disengaged meanwhile
            episodeOutput_.reset();
        });
        return;
    } else {
        scheduler_.CheckTriggerEvent();
    }
    if (soundOutputCheckDue_) {
        soundOutputCheckDue_ = false;
        CheckSoundOutput();
    }
}

void NightEngine::TriggerEpisode(const std::string& label) {
    // The episode plays all the same: the output may be back by the time its sounds start.
    soundOutputCheckDue_ = false;
    const std::string outputError = episodeOutput_ && !episodeOutput_->ok
                                        ? ReportNoSoundOutput(*episodeOutput_)
                                        : std::string();
    std::optional<EpisodeCue> cue;
    if (nightCues_.LevelSteps() || nightCues_.Withheld()) {
        cue = EpisodeCue{nightCues_.ChimePercent(), nightCues_.MessagePercent(),
                         nightCues_.LevelSteps(), nightCues_.Withheld()};
    }
    EpisodeRecord episode;
    LeadIn([&] { episode = playback_.PlayEpisode(label, cue); });
    nightCues_.EpisodePlayed();
    if (!outputError.empty()) {
        episode.errors = outputError + (episode.errors.empty() ? "" : "\n") + episode.errors;
    }
    RecordEpisode(std::move(episode));
}

void NightEngine::RecordEpisode(EpisodeRecord episode) {
    if (!ListenForCue(episode, true)) {
        nightJournal_.EpisodePlayed(std::move(episode));
    }
}

bool NightEngine::ListenForCue(const EpisodeRecord& episode, bool toJournal) {
    // A cue that sounds is listened for; a withheld one, or one with nothing to play, is not.
    const bool cueSounds =
        !episode.cueWithheld && (!episode.chime.empty() || !episode.message.empty());
    return cueSounds && roomCheck_.CueQueued(episode, static_cast<int>(settings_.Int(kLeadInMs)),
                                             static_cast<int>(settings_.Int(kFadeInMs)), toJournal);
}

void NightEngine::CheckRoom() {
    roomCheck_.Check();
    if (!schedule_.engaged) {
        return;
    }
    // This check is the last before the one that fires the next episode: the scheduler fires one
    // once fewer than 2 s are left (episode_scheduler.cpp), the night plan at its window's time.
    const int64_t now = services_.clock.Now();
    const int64_t interval = kTriggerCheckIntervalMs / 1000;
    const std::optional<int64_t> fires =
        planRunner_.Active() ? planRunner_.NextEpisodeDue() : schedule_.targetTime - 1;
    if (fires && *fires > now && *fires <= now + interval) {
        roomCheck_.EpisodeDueSoon();
    }
}

CueSounds NightEngine::CurrentCueSounds() {
    return {EnabledFiles(soundLists_.chimes()), EnabledFiles(soundLists_.messages())};
}

void NightEngine::SimulateEpisode() {
    soundLists_.WhenListed([this] {
        if (!settings_.Bool(kListenForCue)) {
            LeadIn([this] { playback_.SimulateEpisode(); });
            return;
        }
        // The output's check first, as before a night's episode: it brings the media layer up
        // off this thread, and the microphone then opens without waiting for it.
        ProbeSoundOutput([this](const DeviceResult&) {
            SetStatusText("Listening to the room before the test episode...", false);
            roomCheck_.BeforeTestCue([this] { PlayTestEpisode(); });
        });
    });
}

void NightEngine::PlayTestEpisode() {
    EpisodeRecord episode;
    LeadIn([&] { episode = playback_.SimulateEpisode(); });
    ListenForCue(episode, false);
}

void NightEngine::TakeInRecordedMessage(const std::string& path) {
    LogOperation("Recorded message kept: " + path);
    soundLists_.RefreshSoundLists();
}

bool NightEngine::SleeperReplied() {
    if (!schedule_.engaged) {
        return false;
    }
    if (practice_.Running()) {
        return practice_.Confirm();  // the round's end tells the plan
    }
    if (!planRunner_.Replied(services_.clock.Now())) {
        return false;
    }
    scheduler_.UpdateCountdownDisplay();
    return true;
}

void NightEngine::StartNightPlan() {
    const int64_t now = services_.clock.Now();
    NightPlanRecord plan;
    plan.plan = NightPlanRunner::PlanName(settings_.Int(kNightPlan));
    plan.condition = nightCues_.StartNight();
    replyToneChime_.clear();
    nightJournal_.NightEngaged(now, CurrentNightSettings(), plan, CurrentCueSounds());
    if (settings_.Bool(kStepUpCueVolume)) {
        nightJournal_.ReadNights(now - kCueHistorySeconds, now,
                                 [this](const std::vector<JournalNight>& nights) {
                                     nightCues_.SetStartOffset(CueStartOffset(nights));
                                 });
    }
    planRunner_.Start(now, plan);
}

NightPlanRunner::Hooks NightEngine::PlanHooks() {
    return NightPlanRunner::Hooks{
        [this] { PlayReplyTone(); },
        [this](int64_t dueAt) {
            // As on the timer's night, the episode starts once the output has answered.
            ProbeSoundOutput([this, dueAt](const DeviceResult& output) {
                episodeOutput_ = output;
                scheduler_.TriggerPlannedEpisode(dueAt);  // nothing if the night disengaged
                episodeOutput_.reset();
            });
        },
        [this] { StartPractice(); },
        [this] {
            SetStatusText("Episodes finished, shutting down.", false);
            scheduler_.SetEngaged(false);
        },
        [this](const NightPlanRecord& plan) { nightJournal_.NightPlanChanged(plan); },
    };
}

void NightEngine::PlayReplyTone() {
    const int volume = VolumeFromPercent(settings_.Int(kReplyToneVolume));
    // The tone is a sound of its own, so that no cue is ever paired with staying awake and a
    // night without cues hears none. Without it, a chime of tonight's stands in.
    const std::string tone = playback_.SoundPathFor(kReplyToneSound);
    if (FileExists(tone)) {
        playback_.PlaySoundFile(tone, volume);
        return;
    }
    if (!replyToneMissingTold_) {
        replyToneMissingTold_ = true;
        LogOperation("Reply tone not found: '" + tone + "'; the reply tones play a chime instead.");
    }
    if (replyToneChime_.empty()) {
        replyToneChime_ = episodeSounds_.ChooseChimeFile();
    }
    if (!replyToneChime_.empty()) {
        playback_.PlaySoundFile(replyToneChime_, volume);
    }
}

void NightEngine::StartPractice() {
    LeadIn([this] { practice_.StartPractice(NightPlanRunner::kPracticeMinutes); });
    if (practiceShown_) {
        practiceShown_();
    }
}

void NightEngine::PracticeEnded() {
    const TrainingRecord& round = practice_.Record();
    std::string how;
    switch (practice_.HowItEnded()) {
        case TrainingSession::Ending::Completed:
            how = round.roundsConfirmed > 0 ? "the round confirmed" : "the round not confirmed";
            break;
        case TrainingSession::Ending::TimeUp:
            how = "its " + std::to_string(round.plannedMinutes) + " minutes over";
            break;
        case TrainingSession::Ending::Cancelled:
        case TrainingSession::Ending::NightEngaged:
        case TrainingSession::Ending::None:
            how = "cancelled";
            break;
    }
    planRunner_.PracticeEnded(round.endedAt, how);
    if (schedule_.engaged) {
        scheduler_.UpdateCountdownDisplay();
    }
}

void NightEngine::LeadIn(const std::function<void()>& episode) {
    pendingLeadInMs_ = static_cast<int>(settings_.Int(kLeadInMs));
    episode();
    // Still armed with nothing playing or queued: the episode had no sound to lead in, and the
    // next sound (a preview, say) must not take it.
    if (!soundQueue_.IsSoundPlaying() && soundQueue_.PendingSounds().empty()) {
        pendingLeadInMs_ = 0;
    }
}

NightSettings NightEngine::CurrentNightSettings() const {
    NightSettings night;
    night.firstEpisodeMinutes = settings_.Int(kFirstEpisodeMinutes);
    night.subsequentMinutes = settings_.Int(kSubsequentMinutes);
    night.subsequentEpisodes = settings_.Int(kSubsequentEpisodeCount);
    night.randomizationPercent = settings_.Int(kRandomizationPercent);
    night.chimeRepeats = settings_.Int(kChimeRepeats);
    night.chimeVolume = settings_.Int(kChimeVolume);
    night.messageVolume = settings_.Int(kMessageVolume);
    night.fadeInMs = settings_.Int(kFadeInMs);
    night.volumeCap = settings_.Int(kVolumeCap);
    return night;
}

void NightEngine::UpdateStayAwake() {
    const bool soundGoesOn = soundQueue_.IsSoundPlaying() || !soundQueue_.PendingSounds().empty();
    stayAwake_.Follow(!exitRequested_ && settings_.Bool(kKeepAwake) &&
                      (schedule_.engaged || (stayAwake_.IsHeld() && soundGoesOn)));
}

bool NightEngine::IsRunningNormally() const {
    return startupComplete_ && !exitRequested_ && !sessionEnding_ && !settingsManager_.IsLoading();
}

void NightEngine::AddHistoryLine(const std::string& text) {
    if (view_ != nullptr) {
        view_->AddHistoryLine(text);
    }
}

void NightEngine::SetStatusText(const std::string& text, bool paintNow) {
    lastStatus_ = text;
    if (view_ != nullptr) {
        view_->SetStatusText(text, paintNow);
    }
}

void NightEngine::Beep() {
    if (view_ != nullptr) {
        view_->Beep();
    }
}

void NightEngine::EngagedChanged(bool engaged) {
    if (!engaged) {
        triggerTimer_.Stop();
    } else if (!triggerTimer_.IsRunning()) {
        triggerTimer_.Start(kTriggerCheckIntervalMs, [this] { CheckTriggerEvent(); });
    }
    if (view_ != nullptr) {
        view_->ShowEngaged(engaged);
    }
    UpdateStayAwake();
    soundOutputCheckDue_ = engaged;
    if (engaged) {
        roomCheck_.NightEngaged();
        StartNightPlan();
        if (!planRunner_.Active() && settings_.Int(kFirstEpisodeMinutes) == 0) {
            // The first episode fires at the first trigger check: no check comes before it, so
            // the microphone opens now.
            roomCheck_.EpisodeDueSoon();
        }
    } else {
        planRunner_.Stop();
        practice_.Cancel();  // after the plan, which has nothing to go on to
        nightJournal_.NightDisengaged(services_.clock.Now());
    }
}

void NightEngine::FollowSettings(long long) {
    scheduler_.CheckEpisodesFinished();
    soundLists_.RecordSoundListChecks();
    UpdateStayAwake();
}

void NightEngine::ShowUserMessage(const std::string& text) {
    LogOperation(text);  // nothing while the log is not open
    if (!exitOnSignal_) {
        services_.messages.ShowUserMessage(text);
    }
}
