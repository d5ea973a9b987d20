#pragma once

#include <cstdint>

// The state of the night's schedule. Times are wall-clock seconds since 1970-01-01 UTC, kept in
// 64 bits so that neither the year 2038 nor a huge minutes setting can overflow them.
struct EpisodeSchedule {
    // The trigger check runs and episodes are scheduled.
    bool engaged = false;
    // An episode is being started; the countdown is not written meanwhile.
    bool triggering = false;
    // Episodes triggered since the schedule was last restarted; 0 = the next one is the primary.
    int64_t episodeCount = 0;
    // When the next episode is due.
    int64_t targetTime = 0;
    // When targetTime was drawn.
    int64_t scheduledAt = 0;
    // The minutes and the randomisation percentage used for the current draw.
    int64_t scheduledMinutes = 0;
    int64_t scheduledPercent = 0;
};
