/*
 * Tests the text helpers for the countdown line and the night plan. CountdownText builds the
 * status line for an engaged schedule, SpanText turns a count of seconds into at most two units,
 * and PlanCountdownText describes the next plan step. All times are measured against the fixed
 * kNow, so the expected strings never depend on the real clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
             // 10795 s is 2 h 59 min 55 s, and the seconds are dropped because only two units are
             // shown. With episodeCount 0 and one subsequent episode, the count reads 1 of 2.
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
        // With hide set, the line tells how long ago the episode was scheduled, not the time left,
        // along with the scheduled minutes and percent; 7265 s ago reads as 2 hours, 1 minutes.
        EXPECT_EQ(CountdownText(s, kNow, c.hide, 1).value_or("(none)"), c.expected);
    }
}

// A hand-edited settings file can hold any count or time: the text saturates instead of wrapping.
TEST(CountdownText, HugeStoredValuesSaturate) {
    struct Case {
        int64_t episodeCount;
        int64_t targetTime;
        int64_t subsequent;
        const char* expected;
    };
    for (const Case& c : {
             // One plus INT64_MAX subsequent episodes stops at INT64_MAX instead of wrapping
             // negative, and the same happens when the episode count is INT64_MAX.
             Case{0, kNow + 60, INT64_MAX,
                  "1 minutes until next episode triggers (1 of 9223372036854775807)."},
             Case{INT64_MAX, kNow + 60, 1,
                  "1 minutes until next episode triggers (9223372036854775807 of 2)."},
             // |INT64_MIN| seconds: the difference stops at the end of the range.
             Case{0, INT64_MIN, 1,
                  "106751991167300 days, 15 hours until next episode triggers (1 of 2)."},
         }) {
        EpisodeSchedule s;
        s.engaged = true;
        s.episodeCount = c.episodeCount;
        s.targetTime = c.targetTime;
        EXPECT_EQ(CountdownText(s, kNow, false, c.subsequent).value_or("(none)"), c.expected);
    }
    // The same saturation holds for the scheduled-ago text when scheduledAt is INT64_MIN.
    EpisodeSchedule s;
    s.engaged = true;
    s.scheduledAt = INT64_MIN;
    // Only the first 38 characters are compared, up to the count of days.
    EXPECT_EQ(CountdownText(s, kNow, true, 1).value_or("(none)").substr(0, 38),
              "Episode scheduled 106751991167300 days");
}

TEST(CountdownText, NothingWhileTriggeringOrDisengaged) {
    EpisodeSchedule s;
    s.engaged = true;
    s.targetTime = kNow + 100;
    s.triggering = true;
    // While triggering there is no countdown line at all, even with a target still ahead.
    EXPECT_FALSE(CountdownText(s, kNow, false, 1).has_value());
    s.triggering = false;
    s.engaged = false;
    EXPECT_FALSE(CountdownText(s, kNow, true, 1).has_value());
}

// The night plan's sentences say "1 hour", not the countdown's "1 hours".
TEST(SpanText, OneUnitIsSingular) {
    struct Case {
        int64_t seconds;
        const char* expected;
    };
    for (const Case& c : {
             Case{0, "less than a second"},
             Case{1, "1 second"},
             Case{60, "1 minute"},
             Case{3600, "1 hour"},
             Case{5400, "1 hour, 30 minutes"},
             Case{7260, "2 hours, 1 minute"},
             Case{3601, "1 hour, 1 second"},
             Case{3661, "1 hour, 1 minute"},  // two units at most
             Case{86400 + 7200, "1 day, 2 hours"},
             Case{-90, "1 minute, 30 seconds"},  // a moment past reads as its span
             Case{INT64_MIN, "106751991167300 days, 15 hours"},
         }) {
        // 3601 is 1 h 0 min 1 s, so zero units are skipped and the two largest non-zero ones are
        // shown.
        EXPECT_EQ(SpanText(c.seconds), c.expected) << c.seconds;
    }
}

TEST(PlanCountdownText, SaysTheSpanInPlainEnglishAndShowsATakenReply) {
    PlanCountdown window;
    window.next = PlanCountdown::Next::Window;
    window.at = kNow + 3600;
    window.window = 1;
    window.windows = 3;
    // With the third argument set, the window text says "Waiting for" instead of the span.
    EXPECT_EQ(PlanCountdownText(window, kNow, false), "1 hour until late REM window 1 of 3.");
    EXPECT_EQ(PlanCountdownText(window, kNow, true), "Waiting for late REM window 1 of 3.");

    PlanCountdown onset;
    // A default PlanCountdown is the onset search, which has no time to count down.
    const std::string finding =
        "Finding sleep onset: answer the soft tones with any key while awake.";
    EXPECT_EQ(PlanCountdownText(onset, kNow, false), finding);
    onset.replyTakenAt = kNow + 603;  // 11:40:03pm UTC
    // With the flag set and a reply time stored, the reply's clock time comes before the same
    // sentence.
    EXPECT_EQ(PlanCountdownText(onset, kNow, true), "Reply taken at 11:40:03pm. " + finding);
}

}  // namespace
