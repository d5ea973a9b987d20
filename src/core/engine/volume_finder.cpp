/*
 * NextStep walks an index through kSteps, CurrentLevel reads the step just before that index, and
 * Propose builds the chime, message and cap levels from that step.
 */
#include "core/engine/volume_finder.h"

#include <algorithm>

std::optional<int> VolumeFinder::NextStep() {
    if (next_ >= static_cast<int>(kSteps.size()) || kSteps[next_] > maxPercent_) {
        return std::nullopt;
    }
    return kSteps[next_++];
}

std::optional<int> VolumeFinder::CurrentLevel() const {
    if (next_ == 0) {
        return std::nullopt;
    }
    return kSteps[next_ - 1];
}

std::optional<VolumeFinder::Proposal> VolumeFinder::Propose() const {
    const std::optional<int> level = CurrentLevel();
    if (!level) {
        return std::nullopt;
    }
    // Heard at 10 (index 7) puts the cap at index 10, which is 20; heard at 80 (index 16) is
    // clamped to the last index, 100.
    const int capStep = std::min(next_ - 1 + kCapStepsAbove, static_cast<int>(kSteps.size()) - 1);
    return Proposal{*level, *level, kSteps[capStep]};
}
