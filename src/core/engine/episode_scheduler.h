#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/config/settings.h"
#include "core/engine/engine_ports.h"
#include "core/engine/episode_schedule.h"
#include "core/util/clock.h"

// Decides when episodes play. Engaging draws a target some minutes ahead, shifted at random by up
// to a percentage of the delay; the trigger check (every 5 s while engaged) starts the episode once
// at most one second is left, then draws the next one from the subsequent-episode minutes, and
// after the last subsequent episode disengages by itself.
//
// The comparison is on wall-clock seconds, so an episode that fell due while the computer slept is
// triggered at the first check after waking.
class EpisodeScheduler {
public:
    // A whole number in [low, high], ends at half weight (RandomInRange); replaceable in tests.
    using RandomFunction = std::function<int(int low, int high)>;

    // The schedule state belongs to the night engine; the playback shares it (`triggering`).
    EpisodeScheduler(EpisodeSchedule& schedule, const Clock& clock, const Settings& settings,
                     EngineOutput& output, EngagedFollower& follower, EpisodeSounds& sounds,
                     EpisodeTrigger& trigger, RandomFunction random = {});

    const EpisodeSchedule& Schedule() const { return schedule_; }

    // Engages or disengages the night and does what that means; the follower is told. The same
    // state again does nothing.
    void SetEngaged(bool value);
    // The reset command: notes the reset in the history when engaged, then RestartSchedule.
    void ResetTimer(bool engage);
    // Optionally engages, draws the primary episode afresh, zeroes the count, stops all sounds.
    void RestartSchedule(bool engage);
    // Draws targetTime; episodesDone 0 means the primary episode.
    void ScheduleNextEpisode(int64_t episodesDone);
    // Now + minutes * 60 + a random shift of up to the percentage of the delay, in seconds.
    int64_t ComputeTargetTime(int64_t minutes);
    // The body of the 5-second timer.
    void CheckTriggerEvent();
    // Whether the trigger check would start an episode now: engaged, at most one second left.
    bool EpisodeDue() const;
    // True when the configured number of episodes is reached and the scheduler has disengaged.
    // The episode just started keeps playing.
    bool CheckEpisodesFinished();
    // Writes the countdown to the status line (nothing while disengaged or triggering).
    void UpdateCountdownDisplay();
    // An episode a night plan has timed is due at `dueAt`: it starts now and counts as the
    // timer's would, and after the last one the night disengages.
    void TriggerPlannedEpisode(int64_t dueAt);
    // While it answers a text, the countdown shows that instead of the timer's (a night plan's).
    void SetCountdownSource(std::function<std::optional<std::string>()> source) {
        countdownSource_ = std::move(source);
    }
    // The last step of start-up: a first draw, then engage when the options ask for it.
    void StartUp();

    int64_t SubsequentEpisodeCount() const { return settings_.Int(kSubsequentEpisodeCount); }

private:
    // "Sat Dec 12, 2026 at 11:30pm".
    std::string DateText() const;

    EpisodeSchedule& schedule_;
    const Clock& clock_;
    const Settings& settings_;
    EngineOutput& output_;
    EngagedFollower& follower_;
    EpisodeSounds& sounds_;
    EpisodeTrigger& trigger_;
    RandomFunction random_;
    std::function<std::optional<std::string>()> countdownSource_;
    // Set while the finish check disengages: the last episode must play to its end.
    bool finishing_ = false;
};

// The label of the episode about to start: "primary episode" or "subsequent episode (1 of 2)".
std::string EpisodeLabel(int64_t episodeCount, int64_t subsequentEpisodeCount);
