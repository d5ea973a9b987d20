/*
 * Turns window settings given in minutes into wall-clock seconds from an onset, and adds the drawn
 * jitter.
 */
#include "core/plan/sleep_windows.h"

int64_t NominalSleepWindow(int64_t onset, int64_t index, const SleepWindowTiming& timing) {
    // Example with the defaults: index 1 gives onset + 450 * 60 = onset + 27000.
    return onset + (timing.firstWindowMinutes + index * timing.cycleMinutes) * 60;
}

int64_t DrawSleepWindow(int64_t onset, int64_t index, const SleepWindowTiming& timing,
                        const SleepWindowRandom& random) {
    const int jitterSeconds = timing.jitterMinutes * 60;
    return NominalSleepWindow(onset, index, timing) + random(-jitterSeconds, jitterSeconds);
}
