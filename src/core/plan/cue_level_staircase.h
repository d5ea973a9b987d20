#pragma once

// A cue volume that finds its level. The night starts at the calibrated volume ("Find my
// volume"), moved by the night's start offset; after an episode with no reaction the next one
// plays one step louder, never above the cap. A step is +3 dB, about 1.41 times the volume. A cue
// that woke the sleeper ("I'm awake" soon after it, or the morning report says so) makes the next
// night start two steps below that night's start; a night after one whose cues woke no one starts
// at the calibrated volume again. Volumes are percent of full level, as everywhere in the program.
class CueLevelStaircase {
public:
    static constexpr double kStepDecibels = 3.0;
    static constexpr int kStepsDownAfterWaking = 2;
    // How many steps below the calibrated volume a night may start at most (-24 dB).
    static constexpr int kLowestStartOffset = -8;

    // `startOffsetSteps` is the night's start relative to the calibrated volume (0 or below).
    CueLevelStaircase(int calibratedPercent, int capPercent, int startOffsetSteps);

    // The volume of the next episode.
    int CurrentPercent() const;
    // The steps above the calibrated volume the next episode plays at (negative: below).
    int CurrentSteps() const { return steps_; }
    // The episode went without a reaction: the next one plays one step louder, up to the cap.
    void EpisodeUnanswered();

private:
    int calibratedPercent_;
    int capPercent_;
    int steps_;
};

// `percent` moved by `steps` of 3 dB, rounded, held within 1..cap (0 stays 0: a silent sound is
// the user's choice).
int StepVolume(int percent, int steps, int capPercent);

// The next night's start offset after a night that started at `startOffsetSteps`: two steps lower
// when a cue woke the sleeper (never below the lowest start offset), otherwise 0: the lower start
// is for the one night after the waking.
int NextNightStartOffset(int startOffsetSteps, bool cueWokeSleeper);
