/*
 * Drives the episode scheduler against recording fakes for output, the engaged follower, sounds
 * and trigger, with a fake clock fixed on a Saturday night. The fixture builds each scheduler with
 * a draw function that records its bounds and returns a chosen shift, which keeps target times
 * exact. Tests then set or advance the clock and call CheckTriggerEvent, SetEngaged, ResetTimer or
 * CheckEpisodesFinished. They read the results from the scheduler's schedule and the fakes.
 * Fixture members carry over between loop iterations within one test, so looping tests reset the
 * clock, labels or follower themselves.
 */
#include <gtest/gtest.h>

#include <climits>

#include <utility>
#include <vector>

#include "core/engine/episode_scheduler.h"
#include "support/engine_fakes.h"
#include "support/fake_clock.h"

namespace {

// With default settings the expectations below show a 180-minute first episode, 60-minute later
// ones, 50 percent randomization and one subsequent episode.
class SchedulerTest : public testing::Test {
protected:
    // The random shift is whatever `shift` says; the draws' bounds are recorded.
    // A fresh schedule each time, as in a newly made window.
    EpisodeScheduler MakeScheduler() {
        schedule = EpisodeSchedule{};
        return EpisodeScheduler(schedule, clock, settings, output, follower, sounds, trigger,
                                [this](int lo, int hi) {
                                    // Each draw appends its lo and hi, so bounds.back() holds the
                                    // range of the latest draw; the shift returned ignores them.
                                    bounds.emplace_back(lo, hi);
                                    return shift;
                                });
    }

    // Runs 5-second checks until an episode starts (or the limit passes); answers the checks run.
    int RunChecksUntilTriggered(EpisodeScheduler& scheduler, int limit) {
        // Counting against the label count at entry lets this run again after earlier episodes;
        // the check that adds a label returns its 1-based index, e.g. 2160 for a 180-minute delay
        // at 12 checks a minute.
        const size_t before = trigger.labels.size();
        for (int i = 1; i <= limit; ++i) {
            clock.Advance(5);
            scheduler.CheckTriggerEvent();
            if (trigger.labels.size() != before) {
                return i;
            }
        }
        // -1 means the limit ran out; callers' ASSERT_GT(..., 0) turns that into a failure.
        return -1;
    }

    EpisodeSchedule schedule;
    FakeClock clock{kSaturdayNight};
    Settings settings;
    RecordingOutput output;
    RecordingEngaged follower;
    FakeSounds sounds;
    RecordingTrigger trigger;
    // The shift is in seconds and is added to the delay; 0 keeps every target on the nominal
    // delay.
    int shift = 0;
    std::vector<std::pair<int, int>> bounds;
};

TEST_F(SchedulerTest, EngagingDrawsTheFirstTargetAndStartsTheTimer) {
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);

    const EpisodeSchedule& s = scheduler.Schedule();
    EXPECT_TRUE(s.engaged);
    EXPECT_TRUE(follower.engaged);
    EXPECT_EQ(s.episodeCount, 0);
    // With shift 0 the target is the plain delay: 11:30pm plus 10800 seconds.
    EXPECT_EQ(s.targetTime, kSaturdayNight + 180 * 60);
    EXPECT_EQ(s.scheduledAt, kSaturdayNight);
    EXPECT_EQ(s.scheduledMinutes, 180);
    EXPECT_EQ(s.scheduledPercent, 50);
    EXPECT_EQ(output.history,
              std::vector<std::string>{"Engaging timer on Sat Dec 12, 2026 at 11:30pm."});
    // "1 of 2" counts the primary episode plus the one subsequent episode.
    EXPECT_EQ(output.LastStatus(), "3 hours until next episode triggers (1 of 2).");

    // Engaging again finds nothing to do.
    scheduler.SetEngaged(true);
    // A second engage writes no history and does not notify the follower again.
    EXPECT_EQ(output.history.size(), 1u);
    EXPECT_EQ(follower.changes, 1);
}

TEST_F(SchedulerTest, DisengagingStopsTheSoundsAndKeepsItsStatusText) {
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);
    // The queued sound shows that disengaging empties the queue as well as stopping once.
    sounds.queued.push_back({"/chime.mp3", 1000});
    const int stopsBefore = sounds.stops;

    scheduler.SetEngaged(false);
    EXPECT_FALSE(scheduler.Schedule().engaged);
    EXPECT_FALSE(follower.engaged);
    EXPECT_EQ(sounds.stops, stopsBefore + 1);
    EXPECT_TRUE(sounds.queued.empty());
    EXPECT_EQ(output.history.back(), "Dis-engaged timer.");
    EXPECT_EQ(output.LastStatus(), "Dis-engaged timer.");

    // No countdown is written while disengaged, nor does a late tick start an episode.
    clock.Advance(4 * 3600);
    scheduler.CheckTriggerEvent();
    scheduler.UpdateCountdownDisplay();
    EXPECT_EQ(output.LastStatus(), "Dis-engaged timer.");
    EXPECT_TRUE(trigger.labels.empty());
}

TEST_F(SchedulerTest, ResetWritesItsLineOnlyWhenEngagedAndAlwaysEndsEngagedAtCountZero) {
    struct Case {
        bool engagedBefore;
        const char* expectedLine;
    };
    for (const Case& c : {Case{true, "Reseting timer on Sat Dec 12, 2026 at 11:45pm."},
                          Case{false, "Engaging timer on Sat Dec 12, 2026 at 11:45pm."}}) {
        SCOPED_TRACE(c.engagedBefore ? "engaged" : "disengaged");
        // Clock and settings carry over from the previous case, so the clock is put back before a
        // scheduler is made.
        clock.Set(kSaturdayNight);
        settings.SetInt(kSubsequentEpisodeCount, 3);
        EpisodeScheduler scheduler = MakeScheduler();
        scheduler.SetEngaged(true);
        clock.Advance(3 * 3600);
        scheduler.CheckTriggerEvent();  // primary episode
        ASSERT_EQ(scheduler.Schedule().episodeCount, 1);
        // False here disengages; true is a no-op, as the first test shows.
        scheduler.SetEngaged(c.engagedBefore);
        clock.Set(kSaturdayNight + 15 * 60);
        output.history.clear();
        sounds.queued.push_back({"/message.mp3", 1000});

        scheduler.ResetTimer(true);
        EXPECT_EQ(output.history.back(), c.expectedLine);
        EXPECT_TRUE(scheduler.Schedule().engaged);
        EXPECT_TRUE(follower.engaged);
        EXPECT_EQ(scheduler.Schedule().episodeCount, 0);
        EXPECT_EQ(scheduler.Schedule().targetTime, clock.Now() + 180 * 60);
        EXPECT_TRUE(sounds.queued.empty());
        // Clearing the labels keeps this case's primary episode out of the next case's count.
        trigger.labels.clear();
    }
}

TEST_F(SchedulerTest, CountTwoLabelsTheEpisodesAndThenDisengagesLettingTheLastOnePlay) {
    settings.SetInt(kSubsequentEpisodeCount, 2);
    settings.SetInt(kRandomizationPercent, 0);
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);

    // Three hours at 5-second checks is 2160 checks; the limit leaves one spare, as 721 does for
    // the one-hour delays below.
    ASSERT_GT(RunChecksUntilTriggered(scheduler, 3 * 720 + 1), 0);
    // After the primary episode the delay is 60 minutes, shown in whole hours, and the counter
    // moves to 2 of 3.
    EXPECT_EQ(output.LastStatus(), "1 hours until next episode triggers (2 of 3).");
    ASSERT_GT(RunChecksUntilTriggered(scheduler, 721), 0);
    const int stopsBefore = sounds.stops;
    sounds.queued.push_back({"/last-episode.mp3", 1000});
    ASSERT_GT(RunChecksUntilTriggered(scheduler, 721), 0);

    EXPECT_EQ(trigger.labels,
              (std::vector<std::string>{"primary episode", "subsequent episode (1 of 2)",
                                        "subsequent episode (2 of 2)"}));
    EXPECT_FALSE(scheduler.Schedule().engaged);
    EXPECT_FALSE(follower.engaged);
    // Finishing the last episode disengages without a stop, so the queued sound is left to play.
    EXPECT_EQ(sounds.stops, stopsBefore);
    EXPECT_EQ(sounds.queued.size(), 1u);
    EXPECT_EQ(output.history.back(), "Dis-engaged timer.");
    // end()[-2] is the second-to-last status: the finishing message comes just before the
    // disengage's own.
    EXPECT_EQ(output.status.end()[-2], "Episodes finished, shutting down.");
    EXPECT_EQ(output.LastStatus(), "Dis-engaged timer.");
}

TEST_F(SchedulerTest, CountZeroFinishesRightAfterThePrimaryEpisode) {
    settings.SetInt(kSubsequentEpisodeCount, 0);
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);
    // With no subsequent episodes the total is one, so the first trigger is also the last.
    EXPECT_EQ(output.LastStatus(), "3 hours until next episode triggers (1 of 1).");
    const int stopsBefore = sounds.stops;

    clock.Advance(180 * 60);
    scheduler.CheckTriggerEvent();
    EXPECT_EQ(trigger.labels, std::vector<std::string>{"primary episode"});
    EXPECT_FALSE(scheduler.Schedule().engaged);
    EXPECT_EQ(sounds.stops, stopsBefore);
    EXPECT_EQ(output.history.back(), "Dis-engaged timer.");
}

TEST_F(SchedulerTest, LoweringTheCountBelowTheEpisodesDoneDisengagesAtOnce) {
    settings.SetInt(kSubsequentEpisodeCount, 3);
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);
    for (int i = 0; i < 2; ++i) {
        // Each 4-hour step passes the current target (180, then 60 minutes), so each check plays
        // one episode.
        clock.Advance(4 * 3600);
        scheduler.CheckTriggerEvent();
    }
    ASSERT_EQ(scheduler.Schedule().episodeCount, 2);

    // Two done against a total of 1 + 2 = 3 is not yet finished.
    settings.SetInt(kSubsequentEpisodeCount, 2);  // still one to go
    EXPECT_FALSE(scheduler.CheckEpisodesFinished());
    EXPECT_TRUE(scheduler.Schedule().engaged);

    settings.SetInt(kSubsequentEpisodeCount, 1);
    // Two done against 1 + 1 = 2: finished, and the check itself disengages.
    EXPECT_TRUE(scheduler.CheckEpisodesFinished());
    EXPECT_FALSE(scheduler.Schedule().engaged);
    EXPECT_FALSE(follower.engaged);
    EXPECT_FALSE(scheduler.CheckEpisodesFinished());  // not engaged any more
}

TEST_F(SchedulerTest, TheCheckTriggersOnceAtMostOneSecondIsLeft) {
    struct Case {
        int64_t secondsLeft;
        bool triggers;
    };
    // Minus four hours: the computer slept past the target; the first check after waking plays.
    for (const Case& c :
         {Case{3600, false}, Case{2, false}, Case{1, true}, Case{0, true}, Case{-4 * 3600, true}}) {
        SCOPED_TRACE(c.secondsLeft);
        clock.Set(kSaturdayNight);
        trigger.labels.clear();
        EpisodeScheduler scheduler = MakeScheduler();
        scheduler.SetEngaged(true);
        // Setting the clock from the drawn target leaves exactly secondsLeft to go.
        clock.Set(scheduler.Schedule().targetTime - c.secondsLeft);
        scheduler.CheckTriggerEvent();
        EXPECT_EQ(trigger.labels.size(), c.triggers ? 1u : 0u);
        EXPECT_EQ(scheduler.Schedule().episodeCount, c.triggers ? 1 : 0);
        if (c.triggers) {
            // The next delay counts from the moment of triggering, not from the old target.
            EXPECT_EQ(scheduler.Schedule().targetTime, clock.Now() + 60 * 60);
            EXPECT_EQ(scheduler.Schedule().scheduledMinutes, 60);
        }
    }
}

TEST_F(SchedulerTest, ZeroPercentTriggersExactlyOnTimeAtTheFiveSecondCheck) {
    settings.SetInt(kRandomizationPercent, 0);
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);
    // Zero percent gives a draw range of (0, 0), so the target is the unshifted delay.
    EXPECT_EQ(bounds.back(), std::make_pair(0, 0));

    const int checks = RunChecksUntilTriggered(scheduler, 10000);
    // The check 5 s before the target does not fire; the one landing on it does.
    EXPECT_EQ(checks, 180 * 12);
    EXPECT_EQ(clock.Now(), kSaturdayNight + 180 * 60);
}

TEST_F(SchedulerTest, FiftyPercentDrawsFallBetweenHalfAndOneAndAHalfTheDelay) {
    settings.SetInt(kRandomizationPercent, 50);
    EpisodeScheduler recording = MakeScheduler();
    EXPECT_EQ(recording.ComputeTargetTime(180) - clock.Now(), 180 * 60);
    // 50 percent of 10800 seconds is 5400, so a draw can move the target up to 90 minutes either
    // way.
    EXPECT_EQ(bounds.back(), std::make_pair(-5400, 5400));

    // The real generator: every draw lands in 5400..16200 s, and both halves are used.
    EpisodeScheduler scheduler(schedule, clock, settings, output, follower, sounds, trigger);
    int64_t lowest = INT64_MAX;
    int64_t highest = INT64_MIN;
    for (int i = 0; i < 20000; ++i) {
        const int64_t delay = scheduler.ComputeTargetTime(180) - clock.Now();
        ASSERT_GE(delay, 5400);
        ASSERT_LE(delay, 16200);
        lowest = std::min(lowest, delay);
        highest = std::max(highest, delay);
    }
    // The 300-second margins show that over 20000 draws both ends of the range are reached, not
    // just that draws stay inside it.
    EXPECT_LT(lowest, 5400 + 300);
    EXPECT_GT(highest, 16200 - 300);
}

TEST_F(SchedulerTest, HugeSettingsNeitherOverflowNorWrapIntoThePast) {
    // Held to the largest the settings take: INT_MAX minutes, 100 percent.
    settings.SetInt(kFirstEpisodeMinutes, INT64_MAX / 2);
    settings.SetInt(kRandomizationPercent, 1000);
    EpisodeScheduler scheduler = MakeScheduler();
    scheduler.SetEngaged(true);
    // The target must land after now rather than wrapping to a negative time.
    EXPECT_GT(scheduler.Schedule().targetTime, clock.Now());

    settings.SetInt(kFirstEpisodeMinutes,
                    3'000'000);  // more than 2^31 / 60 minutes: 64-bit seconds
    settings.SetInt(kRandomizationPercent, 0);
    scheduler.ResetTimer(true);
    // 3,000,000 minutes is 180,000,000 seconds, computed here in 64 bits.
    EXPECT_EQ(scheduler.Schedule().targetTime, clock.Now() + int64_t{3'000'000} * 60);
    clock.Advance(3600);
    // An hour on, the far target is still ahead, so no episode starts.
    scheduler.CheckTriggerEvent();
    EXPECT_TRUE(trigger.labels.empty());
}

// The settings hold no negative time, but the draw saturates all the same: INT64_MIN minutes with
// the most negative shift lands at the start of time, not in a far future. A target drawn into
// the past (the largest shift below a first episode of 0 minutes) triggers at the next check.
TEST_F(SchedulerTest, AnEpisodeTimeOfInt64MinTriggersAtOnce) {
    settings.SetInt(kFirstEpisodeMinutes, 0);
    settings.SetInt(kRandomizationPercent, 100);
    shift = INT_MIN;
    EpisodeScheduler scheduler = MakeScheduler();
    // The shifted result is held at INT64_MIN rather than wrapping.
    EXPECT_EQ(scheduler.ComputeTargetTime(INT64_MIN), INT64_MIN);
    scheduler.SetEngaged(true);
    EXPECT_EQ(scheduler.Schedule().targetTime, clock.Now() + INT_MIN);
    // Without any clock advance, a target already behind now fires at this very check.
    scheduler.CheckTriggerEvent();
    EXPECT_EQ(trigger.labels.size(), 1u);
}

TEST_F(SchedulerTest, StartUpEngagesOnlyWhenTheOptionIsSet) {
    for (bool startEngaged : {false, true}) {
        SCOPED_TRACE(startEngaged);
        settings.SetBool(kStartEngaged, startEngaged);
        output.history.clear();
        // A fresh follower each pass makes its engaged flag reflect only this StartUp.
        follower = RecordingEngaged{};
        EpisodeScheduler scheduler = MakeScheduler();
        scheduler.StartUp();
        EXPECT_EQ(scheduler.Schedule().engaged, startEngaged);
        EXPECT_EQ(follower.engaged, startEngaged);
        // Engaging at start-up writes one engage line; staying disengaged writes none.
        EXPECT_EQ(output.history.size(), startEngaged ? 1u : 0u);
    }
}

}  // namespace
