#include "core/engine/episode_playback.h"

#include <algorithm>
#include <exception>
#include <limits>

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

}  // namespace

int VolumeFromPercent(int64_t percent) {
    int64_t volume = 0;
    if (__builtin_mul_overflow(percent, int64_t{10}, &volume) ||
        volume > std::numeric_limits<int>::max()) {
        return percent < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    if (volume < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(volume);
}

EpisodePlayback::EpisodePlayback(const Clock& clock, const EngineOptions& options,
                                 EngineOutput& output, EpisodeSounds& sounds,
                                 EpisodeSchedule& schedule)
    : clock_(clock), options_(options), output_(output), sounds_(sounds), schedule_(schedule) {}

void EpisodePlayback::TriggerEpisode(const std::string& label) {
    TriggeringFlag triggering(schedule_.triggering);
    output_.AddHistoryLine("Triggering " + label + " on " + NowText(false, true, clock_) + ".");
    output_.SetStatusText("Triggering " + label + ".", true);

    // Both files are chosen before anything is queued; every repetition uses the same chime.
    const std::string chime = sounds_.ChooseChimeFile();
    const std::string message = sounds_.ChooseMessageFile();

    if (!chime.empty()) {
        QueueChimes(chime);
    } else {
        output_.ReportError("ERROR: No chime file found to play.");
    }
    if (!message.empty()) {
        const std::string text = ".. playing message file: " + message;
        output_.AddHistoryLine(text);
        output_.SetStatusText(text, false);
        PlaySoundFile(message, VolumeFromPercent(options_.VolumeMessageFile()));
    } else {
        output_.ReportError("ERROR: No message file found to play.");
    }
}

void EpisodePlayback::QueueChimes(const std::string& chime) {
    const int volume = VolumeFromPercent(options_.VolumeChimeFile());
    const int64_t times = std::min(options_.HowManyTimesChime(), kMostChimes);
    for (int64_t i = 1; i <= times; ++i) {
        const std::string text = times == 1 ? ".. playing chime file: " + chime
                                            : ".. playing chime file (" + IntToText(i) + " of " +
                                                  IntToText(times) + "): " + chime;
        output_.AddHistoryLine(text);
        output_.SetStatusText(text, false);
        PlaySoundFile(chime, volume);
    }
}

void EpisodePlayback::SimulateEpisode() {
    TriggerEpisode("manual episode test");
}

std::string EpisodePlayback::SoundPathFor(const std::string& name) const {
    if (name.empty() || name == "None") {
        return {};
    }
    if (name.front() == '/') {
        return name;
    }
    return programSoundsFolder_ + "/" + name + ".mp3";
}

void EpisodePlayback::PlaySoundFile(const std::string& name, int volume) {
    const std::string path = SoundPathFor(name);
    if (path.empty()) {
        return;
    }
    if (!KO_FileExists(path)) {
        output_.Beep();
        output_.ReportError("Sound file not found: '" + path + "'.");
        return;
    }
    try {
        sounds_.QueueSoundFile(path, volume);
    } catch (const std::exception& error) {
        // The player could not take the file; the rest of the episode still plays.
        output_.ReportError(std::string("ERROR: ") + error.what());
    }
}
