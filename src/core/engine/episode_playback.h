#pragma once

#include <string>

#include "core/engine/engine_ports.h"
#include "core/engine/episode_schedule.h"
#include "core/util/clock.h"

// Plays episodes: one random enabled chime a set number of times, then one random enabled
// message. The whole episode is queued at once; the sound queue plays it in the background.
class EpisodePlayback : public EpisodeTrigger {
public:
    // The most chime repetitions one episode queues. The setting has no maximum; a huge value
    // would otherwise fill memory with queued sounds and the history with lines, and a sleeper
    // is woken long before this many chimes have played.
    static constexpr int64_t kMostChimes = 100;

    EpisodePlayback(const Clock& clock, const EngineOptions& options, EngineOutput& output,
                    EpisodeSounds& sounds, EpisodeSchedule& schedule);

    // The program's own sound folder, without a trailing "/"; "test" resolves to test.mp3 there.
    void SetProgramSoundsFolder(const std::string& folder) { programSoundsFolder_ = folder; }

    // Writes the episode's start to the history and the status line, then queues its sounds.
    // A failing player does not cut the episode short: the failure is reported and the rest
    // still plays, and `triggering` is always cleared.
    void TriggerEpisode(const std::string& label) override;
    // An episode outside the schedule, for trying the sounds out.
    void SimulateEpisode();
    // Turns a sound name into a file and queues it: "None" or empty text plays nothing, a name
    // beginning with "/" is a full path, any other name is <program sounds>/<name>.mp3.
    // A missing file beeps and is reported; so is a player that fails.
    void PlaySoundFile(const std::string& name, int volume);

    // The path PlaySoundFile plays for a name (empty for "None" and empty text).
    std::string SoundPathFor(const std::string& name) const;

private:
    void QueueChimes(const std::string& chime);

    const Clock& clock_;
    const EngineOptions& options_;
    EngineOutput& output_;
    EpisodeSounds& sounds_;
    EpisodeSchedule& schedule_;
    std::string programSoundsFolder_;
};

// Percent of the options to the 0..1000 scale of the sound queue, saturating at the int range.
int VolumeFromPercent(int64_t percent);
