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
