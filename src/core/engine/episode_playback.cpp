/*
 * Plays one episode: it chooses a chime and a message through EpisodeSounds, queues the chime the
 * configured number of times (no more than MostChimes) and then the message, and writes each step
 * to the history and the status line. Three scoped guards set shared state for as long as
 * PlayEpisode runs: the schedule's `triggering` flag, the pointer through which Report collects
 * errors for the returned record, and the withholding flag that makes PlaySoundFile report a sound
 * without queueing it. PlaySoundFile resolves names to paths, beeps at and reports missing files,
 * and turns a player exception into a reported error so the rest of the episode still plays.
 */
#include "core/engine/episode_playback.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/config/settings_table.h"
#include "core/util/file_checks.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"

namespace {

// Clears `triggering` however TriggerEpisode is left.
class TriggeringFlag {
public:
    explicit TriggeringFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TriggeringFlag() { flag_ = false; }
    TriggeringFlag(const TriggeringFlag&) = delete;
    TriggeringFlag& operator=(const TriggeringFlag&) = delete;

private:
    bool& flag_;
};

// Points the playback's error notes at `errors` while an episode is played.
class NotedErrors {
public:
    NotedErrors(std::vector<std::string>*& slot, std::vector<std::string>& errors) : slot_(slot) {
        slot_ = &errors;
    }
    ~NotedErrors() { slot_ = nullptr; }
    NotedErrors(const NotedErrors&) = delete;
    NotedErrors& operator=(const NotedErrors&) = delete;

private:
    std::vector<std::string>*& slot_;
};

// Sets the playback's withholding flag while a withheld episode plays.
class Withholding {
public:
    Withholding(bool& flag, bool on) : flag_(flag) { flag_ = on; }
    ~Withholding() { flag_ = false; }
    Withholding(const Withholding&) = delete;
    Withholding& operator=(const Withholding&) = delete;

private:
    bool& flag_;
};

}  // namespace

// Multiplies by 10 with an overflow check, e.g. 75 gives 750; 300000000 gives 3000000000, which is
// above the int range, so the result is INT_MAX.
int VolumeFromPercent(int64_t percent) {
    int64_t volume = 0;
    if (__builtin_mul_overflow(percent, int64_t{10}, &volume) ||
        volume > std::numeric_limits<int>::max()) {
        return percent < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    // A large negative percent such as -300000000 gives -3000000000 without overflowing 64 bits,
    // so the lower bound is checked separately here.
    if (volume < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(volume);
}

EpisodePlayback::EpisodePlayback(const Clock& clock, const Settings& settings, EngineOutput& output,
                                 EpisodeSounds& sounds, EpisodeSchedule& schedule)
    : clock_(clock), settings_(settings), output_(output), sounds_(sounds), schedule_(schedule) {}

EpisodeRecord EpisodePlayback::PlayEpisode(const std::string& label,
                                           const std::optional<EpisodeCue>& cue) {
    EpisodeRecord episode;
    episode.label = label;
    // The schedule's target is read before anything plays; TriggerPlannedEpisode sets it to the
    // plan's due time before triggering, so planned episodes record that time.
    episode.dueAt = schedule_.targetTime;
    episode.firedAt = clock_.Now();
    std::vector<std::string> errors;
    // `errors` is declared before the guard, so it is destroyed after the guard has cleared the
    // pointer to it.
    const NotedErrors noting(episodeErrors_, errors);
    const Withholding withholding(withholding_, cue && cue->withheld);

    // While this is set, UpdateCountdownDisplay leaves the status line alone; the destructor
    // clears it on every exit, including an exception.
    TriggeringFlag triggering(schedule_.triggering);
    output_.AddHistoryLine("Triggering " + label + " on " + NowText(false, true, clock_) + ".");
    output_.SetStatusText("Triggering " + label + ".", true);

    // Both files are chosen before anything is queued; every repetition uses the same chime.
    const std::string chime = sounds_.ChooseChimeFile();
    const std::string message = sounds_.ChooseMessageFile();

    episode.chime = chime;
    episode.message = message;
    // A cue's volumes replace the options' ones; the options' volumes are used only without a cue.
    episode.chimeVolume = cue ? cue->chimePercent : settings_.Int(kChimeVolume);
    episode.messageVolume = cue ? cue->messagePercent : settings_.Int(kMessageVolume);
    if (cue && cue->levelSteps) {
        episode.levelSteps = *cue->levelSteps;
        // Only a positive step count gets a "+" prefix; zero gets none.
        output_.AddHistoryLine(".. cue level " + std::string(*cue->levelSteps > 0 ? "+" : "") +
                               IntToText(*cue->levelSteps) + " steps of 3 dB (chime " +
                               IntToText(episode.chimeVolume) + "%, message " +
                               IntToText(episode.messageVolume) + "%)");
    }
    episode.cueWithheld = cue && cue->withheld;

    // With no chime file enabled, the error is reported and chimeRepeats keeps its default.
    if (!chime.empty()) {
        episode.chimeRepeats = QueueChimes(chime, episode.chimeVolume);
    } else {
        Report("ERROR: No chime file found to play.");
    }
    if (!message.empty()) {
        const std::string text = ".. playing message file: " + message;
        output_.AddHistoryLine(text);
        output_.SetStatusText(text, false);
        PlaySoundFile(message, VolumeFromPercent(episode.messageVolume));
    } else {
        Report("ERROR: No message file found to play.");
    }
    // The errors are joined in the order they were reported, e.g. two errors give "A\nB".
    for (const std::string& error : errors) {
        episode.errors += (episode.errors.empty() ? "" : "\n") + error;
    }
    return episode;
}

void EpisodePlayback::Report(const std::string& text) {
    output_.ReportError(text);
    // Outside PlayEpisode, e.g. a direct PlaySoundFile call, the text goes only to the history and
    // the log.
    if (episodeErrors_ != nullptr) {
        episodeErrors_->push_back(text);
    }
}

int64_t EpisodePlayback::MostChimes() {
    return kChimeRepeats.entry().maxValue;
}

int64_t EpisodePlayback::QueueChimes(const std::string& chime, int64_t volumePercent) {
    const int volume = VolumeFromPercent(volumePercent);
    // A setting of 3 gives lines "(1 of 3)" to "(3 of 3)", a setting of 1 gives an unnumbered
    // line, and zero or a negative value queues nothing.
    const int64_t times = std::min<int64_t>(settings_.Int(kChimeRepeats), MostChimes());
    for (int64_t i = 1; i <= times; ++i) {
        const std::string text = times == 1 ? ".. playing chime file: " + chime
                                            : ".. playing chime file (" + IntToText(i) + " of " +
                                                  IntToText(times) + "): " + chime;
        output_.AddHistoryLine(text);
        output_.SetStatusText(text, false);
        PlaySoundFile(chime, volume);
    }
    // A negative setting is recorded as 0 chimes queued.
    return std::max<int64_t>(times, 0);
}

EpisodeRecord EpisodePlayback::SimulateEpisode() {
    // Uses the options' volumes (no cue), and dueAt is still the schedule's current target.
    return PlayEpisode("manual episode test");
}

std::string EpisodePlayback::SoundPathFor(const std::string& name) const {
    if (name.empty() || name == "None") {
        return {};
    }
    if (name.front() == '/') {
        return name;
    }
    // With the folder "/x/sounds", "test" becomes "/x/sounds/test.mp3".
    return programSoundsFolder_ + "/" + name + ".mp3";
}

void EpisodePlayback::PlaySoundFile(const std::string& name, int volume) {
    const std::string path = SoundPathFor(name);
    if (path.empty()) {
        return;
    }
    // Existence is checked before withholding, so a missing file is still reported on a night
    // without cues.
    if (!FileExists(path)) {
        output_.Beep();
        Report("Sound file not found: '" + path + "'.");
        return;
    }
    if (withholding_) {
        return;  // told like any other, but not heard
    }
    try {
        sounds_.QueueSoundFile(path, volume);
    } catch (const std::exception& error) {
        // The player could not take the file; the rest of the episode still plays.
        Report(std::string("ERROR: ") + error.what());
    }
}
