#include <gtest/gtest.h>

#include "core/engine/countdown_text.h"

namespace {

constexpr int64_t kNow = 1797118200;

TEST(CountdownText, TextsWhileWaiting) {
    struct Case {
        int64_t episodeCount;
        int64_t secondsLeft;
        bool hide;
        int64_t scheduledSecondsAgo;
        const char* expected;
    };
    for (const Case& c : {
             Case{0, 10795, false, 5, "2 hours, 59 minutes until next episode triggers (1 of 2)."},
             Case{1, 3600, false, 0, "1 hours until next episode triggers (2 of 2)."},
             Case{0, 0, false, 0, "less than a second until next episode triggers (1 of 2)."},
             // An overdue target still reads as a span, never as a negative number.
             Case{0, -60, false, 0, "1 minutes until next episode triggers (1 of 2)."},
             Case{0, 10800, true, 0,
                  "Episode scheduled less than a second ago for 180 minutes  +- 50%."},
             Case{0, 3600, true, 7265,
                  "Episode scheduled 2 hours, 1 minutes ago for 180 minutes  +- 50%."},
         }) {
        EpisodeSchedule s;
        s.engaged = true;
        s.episodeCount = c.episodeCount;
        s.targetTime = kNow + c.secondsLeft;
        s.scheduledAt = kNow - c.scheduledSecondsAgo;
        s.scheduledMinutes = 180;
        s.scheduledPercent = 50;
        EXPECT_EQ(CountdownText(s, kNow, c.hide, 1).value_or("(none)"), c.expected);
    }
}

TEST(CountdownText, NothingWhileTriggeringOrDisengaged) {
    EpisodeSchedule s;
    s.engaged = true;
    s.targetTime = kNow + 100;
    s.triggering = true;
    EXPECT_FALSE(CountdownText(s, kNow, false, 1).has_value());
    s.triggering = false;
    s.engaged = false;
    EXPECT_FALSE(CountdownText(s, kNow, true, 1).has_value());
}

}  // namespace
