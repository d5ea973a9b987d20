// somnicue_night: a whole night of the real engine in a few minutes, heard through the real sound
// output, for checking a night plan by ear and by eye.
//
//   somnicue_night [--settings file.ini] [--speed N] [--reply-to N] [--start HH:MM]
//                  [--practice confirm|wait|cancel]
//
// The engine runs with its real settings file, journal and sound output on a clock that runs
// N times faster than the wall clock (default 120; at least 60), and at the wall clock's pace
// while a sound plays, so that each sound is heard whole and none waits behind another. The sleeper
// answers the first N soft tones (--reply-to, default 2) a few seconds after each, then sleeps. At
// the wake-back-to-bed practice round, which runs at the wall clock's pace, the sleeper confirms
// the round a few seconds after the prompt (--practice confirm, the default), lets its wait run out
// (wait), or cancels it a few seconds in (cancel). The night starts now, or today at the given
// local time (--start). Each line says the night's time and the time since the engage: every sound
// heard (file and volume), every history line, and at the end what the journal keeps of the night.
// The program folder is a temporary one with the shipped sounds; SOMNICUE_AUDIO_SINK, when set,
// replaces the sound output as in the program. The settings are saved at the end of the night, as
// the program saves them at exit, and written back to the --settings file, so that what a night
// keeps there (the rest of a block of fair nights) carries over to the next run.
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/engine/night_engine.h"
#include "core/log/log_view.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/journal/sqlite_journal_store.h"
#include "platform/xdg/xdg_system_paths.h"

namespace {

// Wall-clock time, sped up from the moment it is made.
class FastClock : public Clock {
public:
    FastClock(int speed, int64_t start)
        : speed_(speed), start_(start), real_(std::chrono::steady_clock::now()) {}
    int64_t Now() const override {
        const auto real = std::chrono::steady_clock::now() - real_;
        return start_ +
               std::chrono::duration_cast<std::chrono::milliseconds>(real).count() * speed_ / 1000;
    }
    int Speed() const { return speed_; }
    int64_t Start() const { return start_; }
    // From now on the clock runs `speed` times faster than the wall clock.
    void SetSpeed(int speed) {
        if (speed == speed_) {
            return;
        }
        start_ = Now();
        real_ = std::chrono::steady_clock::now();
        speed_ = speed;
        if (speedChanged_) {
            speedChanged_();
        }
    }
    // Told at once when the speed changes (one listener: the trigger timer).
    void WhenSpeedChanges(std::function<void()> changed) { speedChanged_ = std::move(changed); }

private:
    std::function<void()> speedChanged_;
    int speed_;
    int64_t start_;
    std::chrono::steady_clock::time_point real_;
};

FastClock* gClock = nullptr;
int64_t gEngagedAt = 0;

// "23:42:10 +0:12" (the night's time, then hours and minutes since the engage).
std::string Stamp() {
    const int64_t now = gClock->Now();
    const std::tm local = LocalTime(now);
    char text[32];
    const int64_t since = gEngagedAt == 0 ? 0 : (now - gEngagedAt) / 60;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d +%lld:%02lld", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<long long>(since / 60),
                  static_cast<long long>(since % 60));
    return text;
}

// The trigger timer on GLib's main loop, its interval shortened by the clock's speed. It follows a
// change of speed at once: a timer left at the real pace's interval would tick minutes of the
// night late.
class FastTimer : public RepeatingTimer {
public:
    FastTimer() {
        gClock->WhenSpeedChanges([this] {
            if (source_ != 0) {
                Arm(intervalMs_);
            }
        });
    }
    ~FastTimer() override {
        gClock->WhenSpeedChanges(nullptr);
        Stop();
    }
    void Start(int intervalMs, Tick tick) override {
        tick_ = std::move(tick);
        Arm(intervalMs);
    }
    void Stop() override {
        if (source_ != 0) {
            g_source_remove(source_);
            source_ = 0;
        }
    }
    bool IsRunning() const override { return source_ != 0; }

private:
    void Arm(int intervalMs) {
        Stop();
        intervalMs_ = intervalMs;
        const auto ms = static_cast<guint>(std::max(1, intervalMs / gClock->Speed()));
        source_ = g_timeout_add(ms, &FastTimer::Fire, this);
    }
    static gboolean Fire(gpointer self) {
        auto* timer = static_cast<FastTimer*>(self);
        const guint source = timer->source_;
        timer->tick_();
        // The tick may have changed the speed (the timer is then armed anew) or stopped it.
        return timer->source_ == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    Tick tick_;
    guint source_ = 0;
    int intervalMs_ = 0;
};

// Says what each sound is heard at: the queue sets the volume as the sound starts.
class HeardDevice : public AudioDevice {
public:
    explicit HeardDevice(std::unique_ptr<AudioDevice> inner) : inner_(std::move(inner)) {}
    DeviceResult Open(const std::string& path) override {
        path_ = path;
        playing_ = false;
        return inner_->Open(path);
    }
    DeviceResult Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override {
        playing_ = true;
        return inner_->Play(std::move(notice));
    }
    DeviceResult Stop() override { return inner_->Stop(); }
    PlayerMode Mode() override { return inner_->Mode(); }
    // The volume set once the sound plays (the one set at the open is the cap's).
    DeviceResult SetVolume(int volume) override {
        if (playing_) {
            std::printf("%s  heard %s at volume %d\n", Stamp().c_str(),
                        std::filesystem::path(path_).filename().c_str(), volume);
            (void)std::fflush(stdout);
        }
        return inner_->SetVolume(volume);
    }
    DeviceResult GetVolume(int& volume) override { return inner_->GetVolume(volume); }
    DeviceResult SetFadeIn(int milliseconds) override { return inner_->SetFadeIn(milliseconds); }
    DeviceResult SetLeadIn(int milliseconds) override { return inner_->SetLeadIn(milliseconds); }

private:
    std::unique_ptr<AudioDevice> inner_;
    std::string path_;
    bool playing_ = false;
};

class HeardBackend : public AudioBackend {
public:
    std::unique_ptr<AudioDevice> CreateDevice() override {
        return std::make_unique<HeardDevice>(inner_.CreateDevice());
    }
    void ProbeOutput(ProbeAnswer answer) override { inner_.ProbeOutput(std::move(answer)); }

private:
    GstAudioBackend inner_;
};

class ToolPaths : public XdgSystemPaths {
public:
    explicit ToolPaths(std::string executable) : executable_(std::move(executable)) {}
    std::string ExecutablePath() const override { return executable_; }

private:
    std::string executable_;
};

class PrintedMessages : public UserMessages {
public:
    void ShowUserMessage(const std::string& text) override {
        std::printf("%s  message: %s\n", Stamp().c_str(), text.c_str());
    }
};

// The tool never installs itself to start at log-in.
class NoAutostart : public AutostartEntry {
public:
    bool Install(const std::string&) override { return false; }
    bool Remove() override { return true; }
};

class PrintedView : public NightView {
public:
    void AddHistoryLine(const std::string& text) override {
        std::printf("%s  history: %s\n", Stamp().c_str(), text.c_str());
        (void)std::fflush(stdout);
    }
    void SetStatusText(const std::string&, bool) override {}
    void Beep() override {}
    void ShowEngaged(bool) override {}
    void ShowSoundsEnded() override {}
};

// The sleeper: answers the first soft tones, as the operations log tells them.
class Sleeper : public LogView {
public:
    Sleeper(NightEngine& engine, int answers) : engine_(engine), answers_(answers) {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void ClearLines() override {}
    void AppendLine(const std::string& line) override {
        if (line.size() < 11 || line.compare(line.size() - 11, 11, "Reply tone.") != 0) {
            return;
        }
        if (++tones_ > answers_) {
            return;
        }
        // A few seconds of the night later, as a sleeper still awake reaches for a key.
        g_timeout_add(std::max(1, 5000 / gClock->Speed()), &Sleeper::Answer, this);
    }

private:
    static gboolean Answer(gpointer self) {
        auto* sleeper = static_cast<Sleeper*>(self);
        std::printf("%s  the sleeper answers\n", Stamp().c_str());
        sleeper->engine_.SleeperReplied();
        return G_SOURCE_REMOVE;
    }
    NightEngine& engine_;
    int answers_;
    int tones_ = 0;
};

// The sleeper at the wake-back-to-bed practice round, as the night steps it. While the round
// runs (InRound) the clock runs at the wall clock's pace, so that its sounds, its wait for the
// confirmation and its time limit keep their lengths against each other.
class PracticeSleeper {
public:
    enum class Way { Confirm, Wait, Cancel };
    PracticeSleeper(NightEngine& engine, Way way) : engine_(engine), way_(way) {}

    // Runs after each event of the loop: tells each step once, and answers as the sleeper would.
    void Follow() {
        using Step = TrainingSession::Step;
        const TrainingSession& practice = engine_.Practice();
        const Step step = practice.CurrentStep();
        if (step == step_) {
            return;
        }
        step_ = step;
        switch (step) {
            case Step::Cue:
                inRound_ = true;
                Say("practice: the round plays the night's cue; the clock runs at real pace");
                if (way_ == Way::Cancel) {
                    Later(&PracticeSleeper::Cancel);
                }
                break;
            case Step::Prompt:
                Say("practice: the prompt to do a reality check");
                break;
            case Step::AwaitingConfirmation:
                Say("practice: the round waits for the confirmation");
                if (way_ == Way::Confirm) {
                    Later(&PracticeSleeper::Confirm);
                }
                break;
            case Step::Finished:
                inRound_ = false;
                Say("practice: ended (" + EndingName(practice.HowItEnded()) + "), the night " +
                    (engine_.Engaged() ? "still engaged" : "disengaged"));
                break;
            default:
                break;
        }
    }

    bool InRound() const { return inRound_; }

private:
    static std::string EndingName(TrainingSession::Ending ending) {
        switch (ending) {
            case TrainingSession::Ending::Completed:
                return "the round done";
            case TrainingSession::Ending::Cancelled:
                return "cancelled";
            case TrainingSession::Ending::TimeUp:
                return "time up";
            case TrainingSession::Ending::NightEngaged:
            case TrainingSession::Ending::None:
                break;
        }
        return "other";
    }
    static void Say(const std::string& text) {
        std::printf("%s  %s\n", Stamp().c_str(), text.c_str());
        (void)std::fflush(stdout);
    }
    // A few seconds of the night later.
    void Later(gboolean (*answer)(gpointer)) {
        g_timeout_add(std::max(1, 5000 / gClock->Speed()), answer, this);
    }
    static gboolean Confirm(gpointer self) {
        Say("the sleeper confirms the practice round");
        static_cast<PracticeSleeper*>(self)->engine_.SleeperReplied();
        return G_SOURCE_REMOVE;
    }
    static gboolean Cancel(gpointer self) {
        Say("the sleeper cancels the practice round");
        static_cast<PracticeSleeper*>(self)->engine_.Practice().Cancel();
        return G_SOURCE_REMOVE;
    }

    NightEngine& engine_;
    Way way_;
    TrainingSession::Step step_ = TrainingSession::Step::NotStarted;
    bool inRound_ = false;
};

void PrintJournal(NightEngine& engine) {
    std::vector<JournalNight> nights;
    try {
        nights = engine.Journal().Nights(0, std::numeric_limits<int64_t>::max());
    } catch (const JournalError& error) {
        std::printf("journal: %s\n", error.what());
        return;
    }
    if (nights.empty()) {
        std::printf("journal: no night\n");
        return;
    }
    const JournalNight& night = nights.back();
    const NightPlanRecord& plan = night.night.plan;
    std::printf("journal: plan \"%s\", condition \"%s\", onset %s%s\n", plan.plan.c_str(),
                plan.condition.c_str(), DateText(plan.onsetAt, false, true).c_str(),
                plan.onsetFallback ? " (fallback)" : "");
    if (plan.alarmAt != 0) {
        std::printf("journal: alarm %s, practice ended %s, onset again %s\n",
                    DateText(plan.alarmAt, false, true).c_str(),
                    DateText(plan.practiceEndedAt, false, true).c_str(),
                    DateText(plan.secondOnsetAt, false, true).c_str());
    }
    for (const EpisodeRecord& episode : night.episodes) {
        std::printf(
            "journal: %s due %s fired %s, level %+lld steps, chime %lld%%, message %lld%%%s\n",
            episode.label.c_str(), DateText(episode.dueAt, false, true).c_str(),
            DateText(episode.firedAt, false, true).c_str(),
            static_cast<long long>(episode.levelSteps), static_cast<long long>(episode.chimeVolume),
            static_cast<long long>(episode.messageVolume),
            episode.cueWithheld ? ", cue withheld" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string settingsFile;
    int speed = 120;
    int answers = 2;
    auto practiceWay = PracticeSleeper::Way::Confirm;
    int64_t start = std::time(nullptr);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
            settingsFile = std::filesystem::absolute(argv[++i]).string();  // set-up moves away
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            speed = static_cast<int>(TextToIntOrZero(argv[++i]));
        } else if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) {
            std::tm local = LocalTime(start);
            if (std::sscanf(argv[++i], "%d:%d", &local.tm_hour, &local.tm_min) != 2) {
                std::fprintf(stderr, "--start takes HH:MM\n");
                return 2;
            }
            local.tm_sec = 0;
            local.tm_isdst = -1;
            start = std::mktime(&local);
        } else if (std::strcmp(argv[i], "--reply-to") == 0 && i + 1 < argc) {
            answers = static_cast<int>(TextToIntOrZero(argv[++i]));
        } else if (std::strcmp(argv[i], "--practice") == 0 && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "confirm") == 0 ||
                    std::strcmp(argv[i + 1], "wait") == 0 ||
                    std::strcmp(argv[i + 1], "cancel") == 0)) {
            const std::string way = argv[++i];
            practiceWay = way == "confirm" ? PracticeSleeper::Way::Confirm
                          : way == "wait"  ? PracticeSleeper::Way::Wait
                                           : PracticeSleeper::Way::Cancel;
        } else {
            std::printf(
                "usage: %s [--settings file.ini] [--speed N] [--reply-to N] [--start HH:MM]\n"
                "       [--practice confirm|wait|cancel]\n",
                argv[0]);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    if (speed < 60) {
        std::fprintf(stderr, "the speed must be 60 or more\n");
        return 2;
    }

    // A program folder of its own: the shipped sounds and a configuration folder beside them.
    namespace fs = std::filesystem;
    char folderTemplate[] = "/tmp/somnicue_night.XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = std::string(folderTemplate) + "/";
    fs::create_directories(folder + "program");
    fs::create_directories(folder + "config");
    fs::create_symlink(SOMNICUE_SOURCE_SOUNDS, folder + "program/Sounds");
    std::ofstream(folder + "program/ConfigDir.ini") << "CONFIGDIR=" << folder << "config/\n";

    FastClock clock(speed, start);
    gClock = &clock;
    ToolPaths paths(folder + "program/somnicue");
    HeardBackend audio;
    PrintedMessages messages;
    NoAutostart autostart;
    SqliteJournalStore journal;
    FastTimer timer;
    NightServices services{paths, audio, messages, autostart, clock};
    services.journal = &journal;
    services.triggerTimer = &timer;
    int result = 0;
    {
        NightEngine engine(services);
        PrintedView view;
        engine.SetView(&view);
        engine.SetUp();
        if (!settingsFile.empty()) {
            fs::copy_file(settingsFile, engine.Folders().settingsFile,
                          fs::copy_options::overwrite_existing);
            if (!engine.SettingsFile().LoadSettings()) {
                std::fprintf(stderr, "cannot load %s\n", settingsFile.c_str());
                result = 1;
            }
        }
        Sleeper sleeper(engine, answers);
        engine.Log().AttachView(&sleeper);
        PracticeSleeper practiceSleeper(engine, practiceWay);
        engine.CompleteStartup();
        std::printf("night of %s, %d times faster; folder %s\n",
                    DateText(clock.Now(), false, true).c_str(), speed, folder.c_str());
        gEngagedAt = clock.Now();
        engine.Engage(true);
        while (result == 0 && (engine.Engaged() || engine.Queue().IsSoundPlaying() ||
                               !engine.Queue().PendingSounds().empty())) {
            g_main_context_iteration(nullptr, TRUE);
            practiceSleeper.Follow();
            // The wall clock's pace while a sound plays: at the night's speed the next reply
            // tone would be due before this one ended, and wait behind it.
            clock.SetSpeed(practiceSleeper.InRound() || engine.Queue().IsSoundPlaying() ? 1
                                                                                        : speed);
        }
        engine.Log().AttachView(nullptr);
        PrintJournal(engine);
        // As the program does at exit; the --settings file takes what the night kept (unless
        // it could not be loaded: it is left as it was).
        // A failed save reports itself (and keeps the file as it was).
        if (result == 0) {
            engine.SettingsFile().SaveSettings();
        }
        if (result == 0 && !settingsFile.empty()) {
            std::error_code error;
            fs::copy_file(engine.Folders().settingsFile, settingsFile,
                          fs::copy_options::overwrite_existing, error);
            std::printf("settings saved to %s%s\n", settingsFile.c_str(),
                        error ? (": " + error.message()).c_str() : "");
            result = error ? 1 : 0;
        }
        engine.SetView(nullptr);
    }
    std::printf("the operations log: %sconfig/OperationsLog.txt\n", folder.c_str());
    return result;
}
