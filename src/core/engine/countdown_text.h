#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/engine/episode_schedule.h"

// The status-line countdown for the schedule at the wall-clock second now. Nothing while an
// episode is being started or while disengaged: the status line then keeps its last text.
// hideCountdown gives the text that says how long ago the episode was scheduled instead of how
// long is left, for sleepers whose inner clock would otherwise wake them.
std::optional<std::string> CountdownText(const EpisodeSchedule& schedule, int64_t now,
                                         bool hideCountdown, int64_t subsequentEpisodeCount);

// A span of seconds in at most two units, "less than a second" below one second.
std::string CountdownSpanText(int64_t seconds);

// The same in plain English, one unit singular: "1 hour, 30 minutes", "2 hours, 1 minute". The
// night plan's sentences use it; the timer's countdown keeps its established "1 hours".
std::string SpanText(int64_t seconds);

// What comes next on a night of the "Sleep windows" plan, for its countdown.
struct PlanCountdown {
    enum class Next { SleepOnset, Alarm, Practice, Window };
    Next next = Next::SleepOnset;
    // When it is due (the alarm, the window); unused for sleep onset and the practice.
    int64_t at = 0;
    // The window's number (1 for the first) and how many the night has.
    int64_t window = 0;
    int64_t windows = 0;
    // While finding onset: when the sleeper's latest answer since the last tone was taken, so
    // that a key pressed in the dark shows; 0 for none.
    int64_t replyTakenAt = 0;
};

// "2 hours, 5 minutes until late REM window 1 of 3."; with hideCountdown no time is given. A
// reply taken while finding onset leads with "Reply taken at 11:41:07pm.".
std::string PlanCountdownText(const PlanCountdown& countdown, int64_t now, bool hideCountdown);
