#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/settings.h"
#include "core/engine/engine_ports.h"
#include "core/engine/episode_schedule.h"
#include "core/journal/journal_records.h"
#include "core/util/clock.h"

// How an episode's cue sounds when the night decides it beyond the options' volumes.
struct EpisodeCue {
    int chimePercent = 0;
    int messagePercent = 0;
    // Steps of 3 dB above the calibrated volume, when the volume steps up through the night.
    std::optional<int> levelSteps;
    // A fair night without cues: the episode runs and is told as usual, but nothing sounds.
    bool withheld = false;
};

// Plays episodes: one random enabled chime a set number of times, then one random enabled
// message. The whole episode is queued at once; the sound queue plays it in the background.
class EpisodePlayback : public EpisodeTrigger {
public:
    // The most chime repetitions one episode queues: the maximum of the chime count's field, so
    // a huge count cannot fill memory with queued sounds and the history with lines (a sleeper is
    // woken long before that many chimes have played).
    static int64_t MostChimes();

    EpisodePlayback(const Clock& clock, const Settings& settings, EngineOutput& output,
                    EpisodeSounds& sounds, EpisodeSchedule& schedule);

    // The program's own sound folder, without a trailing "/"; "test" resolves to test.mp3 there.
    void SetProgramSoundsFolder(const std::string& folder) { programSoundsFolder_ = folder; }

    // Writes the episode's start to the history and the status line, then queues its sounds.
    // A failing player does not cut the episode short: the failure is reported and the rest
    // still plays, and `triggering` is always cleared.
    void TriggerEpisode(const std::string& label) override { PlayEpisode(label); }
    // TriggerEpisode, answering what the episode was for the journal: its label, due time (the
    // schedule's target) and start, the chosen files, the chimes queued, the volumes in percent
    // and the errors it met while queueing, one per line as the history shows them. The night id
    // is left to the journal.
    // With `cue`, its volumes replace the options' ones and its level is told and recorded.
    EpisodeRecord PlayEpisode(const std::string& label,
                              const std::optional<EpisodeCue>& cue = std::nullopt);
    // An episode outside the schedule, for trying the sounds out; answers it as PlayEpisode.
    EpisodeRecord SimulateEpisode();
    // Turns a sound name into a file and queues it: "None" or empty text plays nothing, a name
    // beginning with "/" is a full path, any other name is <program sounds>/<name>.mp3.
    // A missing file beeps and is reported; so is a player that fails.
    void PlaySoundFile(const std::string& name, int volume);

    // The path PlaySoundFile plays for a name (empty for "None" and empty text).
    std::string SoundPathFor(const std::string& name) const;

private:
    // Answers how many times the chime was queued.
    int64_t QueueChimes(const std::string& chime, int64_t volumePercent);
    // ReportError, noting the text for the episode being played (if any).
    void Report(const std::string& text);

    const Clock& clock_;
    const Settings& settings_;
    EngineOutput& output_;
    EpisodeSounds& sounds_;
    EpisodeSchedule& schedule_;
    std::string programSoundsFolder_;
    std::vector<std::string>* episodeErrors_ = nullptr;  // while PlayEpisode runs
    bool withholding_ = false;                           // while a withheld episode plays
};

// Percent of the options to the 0..1000 scale of the sound queue, saturating at the int range.
int VolumeFromPercent(int64_t percent);
