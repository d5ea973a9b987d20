#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config/settings.h"
#include "core/journal/journal_records.h"
#include "core/plan/cue_level_staircase.h"
#include "core/plan/fair_nights.h"

// How tonight's cues sound: whether they sound at all (fair nights leave them out on nights
// drawn at random, everything else running the same) and how loud (the stepping volume starts
// at the calibrated volume and goes one step up after each episode the sleeper slept through).
// Both are decided at the engage and kept for the night; with both options off every episode
// plays at the options' volumes, as it always has.
class NightCues {
public:
    // A whole number in [low, high], every value equally likely.
    using RandomFunction = std::function<int(int low, int high)>;

    NightCues(Settings& settings, RandomFunction random);

    // The night is engaged: draws its condition (keeping the rest of the block in the settings)
    // and starts the stepping volume at the calibrated volume. Answers the condition's name, or
    // empty text when fair nights are off.
    std::string StartNight();
    // Where the stepping volume starts, once the journal's last nights are read; ignored once
    // an episode has played.
    void SetStartOffset(int steps);

    // Tonight's cues are left out.
    bool Withheld() const { return withheld_; }
    // The steps above the calibrated volume the next episode plays at; nothing when the stepping
    // volume is off.
    std::optional<int> LevelSteps() const;
    // The next episode's chime and message volumes in percent.
    int ChimePercent() const;
    int MessagePercent() const;
    // An episode has played and the night goes on: the next one is a step louder.
    void EpisodePlayed();

private:
    Settings& settings_;
    RandomFunction random_;
    bool withheld_ = false;
    std::optional<CueLevelStaircase> staircase_;
    bool episodePlayed_ = false;
};

// Where tonight's stepping volume starts, from the nights before (oldest first): two steps below
// the start of the latest night that had an episode when one of its cues woke the sleeper ("I'm
// awake" within kWokeWithinSeconds after a cue that sounded, or a morning report saying so),
// otherwise at the calibrated volume (0).
int CueStartOffset(const std::vector<JournalNight>& nights);
inline constexpr int64_t kWokeWithinSeconds = int64_t{3} * 60;
