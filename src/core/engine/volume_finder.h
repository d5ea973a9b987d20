#pragma once

#include <array>
#include <optional>

// The steps of "Find my volume": the chime plays again every few seconds, one step louder each
// time, from barely audible up to full; the step the sleeper first hears becomes the chime and
// message volume, and the cap is put a few steps above it, so no sound of the night can be much
// louder than one known to reach the sleeper.
class VolumeFinder {
public:
    // Percent of full level; the steps grow by about a quarter each, finer where ears are finer.
    static constexpr std::array<int, 18> kSteps = {1,  2,  3,  4,  5,  6,  8,  10, 13,
                                                   16, 20, 25, 32, 40, 50, 63, 80, 100};
    // How many steps above the heard one the cap goes.
    static constexpr int kCapStepsAbove = 3;

    struct Proposal {
        int chimePercent;
        int messagePercent;
        int capPercent;
    };

    // Starts again below the softest step; no step goes above `maxPercent` (the volume cap, which
    // every sound keeps to: a louder step would sound no louder).
    void Start(int maxPercent = 100) {
        next_ = 0;
        maxPercent_ = maxPercent;
    }
    // The level of the next chime, or nothing once the loudest allowed has played.
    std::optional<int> NextStep();
    // The level last played, or nothing before the first.
    std::optional<int> CurrentLevel() const;
    // What the level last played proposes; nothing before the first step.
    std::optional<Proposal> Propose() const;

private:
    int next_ = 0;  // index of the next step to play
    int maxPercent_ = 100;
};
