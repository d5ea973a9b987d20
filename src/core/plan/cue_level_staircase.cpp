/*
 * The staircase keeps only a signed count of 3 dB steps. Each unanswered episode raises that
 * count, and StepVolume turns it into a percent at each read, so the volume is never stored.
 */
#include "core/plan/cue_level_staircase.h"

#include <algorithm>
#include <cmath>

int StepVolume(int percent, int steps, int capPercent) {
    if (percent <= 0) {
        return 0;
    }
    // Example: 2 steps give 10^(6/20), about 1.995, so 30 percent becomes lround(59.85) = 60.
    const double factor = std::pow(10.0, CueLevelStaircase::kStepDecibels * steps / 20.0);
    const long rounded = std::lround(percent * factor);
    // A cap below 1 is raised to 1, so the clamp range is never empty.
    return static_cast<int>(std::clamp<long>(rounded, 1, std::max(capPercent, 1)));
}

int NextNightStartOffset(int startOffsetSteps, bool cueWokeSleeper) {
    if (!cueWokeSleeper) {
        return 0;
    }
    // Example: a night started at -7 that woke the sleeper gives -9, held at -8.
    return std::clamp(startOffsetSteps - CueLevelStaircase::kStepsDownAfterWaking,
                      CueLevelStaircase::kLowestStartOffset, 0);
}

CueLevelStaircase::CueLevelStaircase(int calibratedPercent, int capPercent, int startOffsetSteps)
    : calibratedPercent_(calibratedPercent),
      capPercent_(capPercent),
      steps_(std::clamp(startOffsetSteps, kLowestStartOffset, 0)) {}

int CueLevelStaircase::CurrentPercent() const {
    return StepVolume(calibratedPercent_, steps_, capPercent_);
}

void CueLevelStaircase::EpisodeUnanswered() {
    // At the cap a further step could not sound louder and would only lengthen the way down.
    if (CurrentPercent() < capPercent_) {
        ++steps_;
    }
}
