#pragma once

#include <cstdint>
#include <functional>

// The late REM windows of a night: REM periods come about every 90 minutes after sleep onset and
// grow longer towards morning, and most lucid dreams come late in the night. The first cue window
// lies some hours after onset, each later one a sleep cycle after the one before; each window's
// time is drawn within a few minutes of its nominal time, so that the cue never comes at the same
// minute twice.
struct SleepWindowTiming {
    int64_t firstWindowMinutes = int64_t{6} * 60;  // after onset; the setting allows 4.5-8 h
    int64_t cycleMinutes = 90;                     // the setting allows 70-120
    int jitterMinutes = 10;                        // each way
};

// A whole number in [low, high], every value equally likely.
using SleepWindowRandom = std::function<int(int low, int high)>;

// The nominal time of window `index` (0 = the first): onset + first + index * cycle.
int64_t NominalSleepWindow(int64_t onset, int64_t index, const SleepWindowTiming& timing);

// The drawn time of window `index`: its nominal time shifted by a whole number of seconds within
// the jitter, each way.
int64_t DrawSleepWindow(int64_t onset, int64_t index, const SleepWindowTiming& timing,
                        const SleepWindowRandom& random);
