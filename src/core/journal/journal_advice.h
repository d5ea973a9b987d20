#pragma once

#include <string>
#include <vector>

#include "core/journal/journal_records.h"

// Advice on the cue volumes from the morning reports.
//
// The evidence is the last three nights that had at least one episode, an answered (not skipped)
// report, and the chime and message volumes now set: nights played at other volumes say nothing
// about these, so once a change is applied (here or in the options) the advice waits for three
// new nights rather than proposing the same step again.
//   - Cues woke the sleeper on two of those nights (two of two counts too): lower volumes.
//   - On three such nights the cues were not heard and did not wake the sleeper: higher volumes.
// A step is a fifth of each volume (rounded, at least 1 point), kept within 1-100 and never above
// the "never louder than" cap. A volume set above the cap plays at the cap, so its step starts
// from the cap. When neither volume can move any further the advice says so and offers nothing
// to apply.
struct VolumeAdvice {
    enum class Kind { None, Lower, Higher };
    Kind kind = Kind::None;
    // Whether applying changes anything: false at the limits.
    bool canApply = false;
    int chimePercent = 0;
    int messagePercent = 0;
    // What the window shows; empty for Kind::None.
    std::string text;
};

struct CurrentVolumes {
    int chimePercent = 100;
    int messagePercent = 100;
    int capPercent = 100;
};

// `nights` oldest first, as the journal answers them.
VolumeAdvice AdviseVolumes(const std::vector<JournalNight>& nights, const CurrentVolumes& now);
