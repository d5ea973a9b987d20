#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "core/plan/cue_level_staircase.h"
#include "core/plan/fair_nights.h"
#include "core/plan/reply_tone_onset.h"
#include "core/plan/sleep_windows.h"
#include "core/plan/sleep_windows_night.h"

namespace {

constexpr int64_t kEngaged = 1'800'000'000;  // any wall-clock second
constexpr int64_t kMinute = 60;

// Always the lowest value: tones every 2 minutes, windows at their earliest.
int Lowest(int low, int /*high*/) {
    return low;
}
int Highest(int /*low*/, int high) {
    return high;
}

// Steps a reply-tone search minute by minute, playing each due tone; `answer(n)` says whether
// the sleeper answers the n-th tone (1-based). Returns the onset and the tones' times.
struct SearchRun {
    ReplyToneOnset::Onset onset;
    std::vector<int64_t> tones;
};
template <typename Answer>
SearchRun RunSearch(Answer answer, ReplyToneOnset::RandomFunction random = Lowest) {
    ReplyToneOnset search(kEngaged, {}, std::move(random));
    SearchRun run;
    for (int64_t now = kEngaged; now < kEngaged + 3 * 60 * kMinute; now += 5) {
        if (const auto onset = search.Check(now)) {
            run.onset = *onset;
            return run;
        }
        if (const auto due = search.NextToneDue(); due && now >= *due) {
            search.TonePlayed(now);
            run.tones.push_back(now);
            if (answer(static_cast<int>(run.tones.size()))) {
                search.Replied(now + 20);
            }
        }
    }
    ADD_FAILURE() << "no onset within three hours";
    return run;
}

}  // namespace

TEST(ReplyToneOnset, OnsetIsTheFirstOfTwoMissedTonesInARow) {
    // Answers the first two tones, misses the third, answers the fourth, then misses all.
    const SearchRun run = RunSearch([](int n) { return n <= 2 || n == 4; });
    ASSERT_GE(run.tones.size(), 6U);
    EXPECT_EQ(run.tones[0], kEngaged + 10 * kMinute);  // after the delay
    EXPECT_EQ(run.tones[1] - run.tones[0], 2 * kMinute);
    EXPECT_FALSE(run.onset.fallback);
    // The third tone's miss alone is not onset; the fifth and sixth are the two in a row.
    EXPECT_EQ(run.onset.time, run.tones[4]);
    // No tone after the one that settled the onset.
    EXPECT_EQ(run.tones.size(), 6U);
}

TEST(ReplyToneOnset, NoOnsetWithinTheSearchTimeFallsBackButNeverBeforeTheLastAnswer) {
    // Every tone answered: the sleeper was awake until the last answer, 20 s after the last tone.
    const SearchRun run = RunSearch([](int) { return true; }, Highest);
    EXPECT_TRUE(run.onset.fallback);
    ASSERT_FALSE(run.tones.empty());
    EXPECT_EQ(run.onset.time, run.tones.back() + 20);
    for (const int64_t tone : run.tones) {
        EXPECT_LT(tone, kEngaged + 90 * kMinute);
    }

    // No tone within the search (a long delay): 20 minutes after the start, or a later key.
    ReplyToneOnset::Timing late;
    late.firstToneDelaySeconds = 100 * kMinute;
    for (const int64_t reply : {int64_t{0}, 5 * kMinute, 50 * kMinute}) {
        ReplyToneOnset search(kEngaged, late, Lowest);
        if (reply != 0) {
            search.Replied(kEngaged + reply);
        }
        const auto onset = search.Check(kEngaged + 90 * kMinute);
        ASSERT_TRUE(onset);
        EXPECT_TRUE(onset->fallback);
        EXPECT_EQ(onset->time, kEngaged + std::max(reply, 20 * kMinute)) << reply / kMinute;
    }
}

TEST(ReplyToneOnset, AReplyBeforeAnyToneOrAfterOnsetChangesNothing) {
    ReplyToneOnset search(kEngaged, {}, Lowest);
    search.Replied(kEngaged + 60);  // before the first tone: nothing to answer
    search.TonePlayed(kEngaged + 10 * kMinute);
    search.TonePlayed(kEngaged + 12 * kMinute);
    const auto onset = search.Check(kEngaged + 14 * kMinute);
    ASSERT_TRUE(onset);
    EXPECT_EQ(onset->time, kEngaged + 10 * kMinute);
    search.Replied(kEngaged + 14 * kMinute + 1);
    EXPECT_EQ(search.Check(kEngaged + 15 * kMinute)->time, kEngaged + 10 * kMinute);
    EXPECT_FALSE(search.NextToneDue());
}

TEST(SleepWindows, WindowsLieAtSixHoursAndThenEveryCycleWithinTenMinutes) {
    const SleepWindowTiming timing;
    std::mt19937 generator(7);
    auto random = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(generator);
    };
    for (int64_t index = 0; index < 4; ++index) {
        const int64_t nominal = kEngaged + (6 * 60 + index * 90) * kMinute;
        EXPECT_EQ(NominalSleepWindow(kEngaged, index, timing), nominal);
        for (int draw = 0; draw < 200; ++draw) {
            const int64_t time = DrawSleepWindow(kEngaged, index, timing, random);
            EXPECT_LE(std::abs(time - nominal), 10 * kMinute);
        }
    }
    EXPECT_EQ(DrawSleepWindow(kEngaged, 0, timing, Lowest), kEngaged + 350 * kMinute);
    EXPECT_EQ(DrawSleepWindow(kEngaged, 1, timing, Highest), kEngaged + 460 * kMinute);
}

TEST(CueLevelStaircase, StepsUpAfterEachUnansweredEpisodeButNeverAboveTheCap) {
    CueLevelStaircase staircase(/*calibratedPercent=*/20, /*capPercent=*/50,
                                /*startOffsetSteps=*/0);
    std::vector<int> levels;
    for (int episode = 0; episode < 6; ++episode) {
        levels.push_back(staircase.CurrentPercent());
        staircase.EpisodeUnanswered();
    }
    // +3 dB each: 20, 28, 40, then held at the cap.
    EXPECT_EQ(levels, (std::vector<int>{20, 28, 40, 50, 50, 50}));
    EXPECT_EQ(staircase.CurrentSteps(), 3);
}

TEST(CueLevelStaircase, AWakingCueStartsTheNextNightAloneTwoStepsLower) {
    struct Case {
        int offset;
        bool woke;
        int expected;
    };
    // The lower start lasts one night: a night whose cues woke no one is followed by the
    // calibrated volume again.
    for (const Case c :
         {Case{0, false, 0}, Case{0, true, -2}, Case{-2, true, -4}, Case{-7, true, -8},
          Case{-8, true, -8}, Case{3, false, 0}, Case{-2, false, 0}, Case{-8, false, 0}}) {
        EXPECT_EQ(NextNightStartOffset(c.offset, c.woke), c.expected)
            << c.offset << (c.woke ? " woke" : " slept");
    }
    // Two steps lower is -6 dB: about half the volume.
    EXPECT_EQ(CueLevelStaircase(40, 100, -2).CurrentPercent(), 20);
    // The softest level still sounds, and a silent sound stays silent.
    EXPECT_EQ(StepVolume(1, -8, 100), 1);
    EXPECT_EQ(StepVolume(0, 4, 100), 0);
}

TEST(FairNights, TheShareHoldsOverManyNightsForEveryChoice) {
    std::mt19937 generator(2024);
    auto random = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(generator);
    };
    for (int choice = 1; choice <= 3; ++choice) {
        const WithheldShare share = WithheldShareForChoice(choice);
        std::string block;
        int withheld = 0;
        int longestRun = 0;
        int run = 0;
        NightCondition previous = NightCondition::Cued;
        for (int night = 0; night < 3000; ++night) {
            const NightCondition condition = DrawNightCondition(share, block, random);
            withheld += condition == NightCondition::Withheld ? 1 : 0;
            run = condition == previous ? run + 1 : 1;
            longestRun = std::max(longestRun, run);
            previous = condition;
        }
        const double expected = static_cast<double>(share.withheld) / share.outOf;
        EXPECT_NEAR(withheld / 3000.0, expected, 0.02) << "choice " << choice;
        // Shuffled blocks: no run of one kind longer than two blocks' worth of cued nights.
        EXPECT_LE(longestRun, 4 * (share.outOf - share.withheld)) << "choice " << choice;
    }
}

TEST(FairNights, OffOrAChangedShareStartsAfresh) {
    std::string block = "1/4:WWCCCCCC";
    EXPECT_EQ(DrawNightCondition(WithheldShareForChoice(0), block, Lowest), NightCondition::Cued);
    EXPECT_TRUE(block.empty());

    block = "1/4:W";
    // 1 in 2 now: the old block is dropped and a new one of 4 nights drawn.
    DrawNightCondition(WithheldShareForChoice(3), block, Lowest);
    EXPECT_EQ(block.rfind("1/2:", 0), 0U);
    EXPECT_EQ(block.size(), std::string("1/2:").size() + 3);

    block = "garbage";
    DrawNightCondition(WithheldShareForChoice(1), block, Lowest);
    EXPECT_EQ(block.size(), std::string("1/4:").size() + 7);
    EXPECT_EQ(std::string(NightConditionName(NightCondition::Withheld)), "withheld");
}

namespace {

// Steps a night in 5-second checks with the sleeper answering the first `answered` tones.
struct NightRun {
    std::vector<int64_t> tones;
    std::vector<int64_t> alarms;
    std::vector<int64_t> episodes;
};
NightRun RunNight(SleepWindowsNight& night, int answered, int64_t until) {
    NightRun run;
    for (int64_t now = kEngaged; now <= until; now += 5) {
        switch (night.Check(now)) {
            case SleepWindowsNight::Action::PlayReplyTone:
                run.tones.push_back(now);
                if (static_cast<int>(run.tones.size()) <= answered) {
                    night.Replied(now + 15);
                }
                break;
            case SleepWindowsNight::Action::SoundAlarm:
                run.alarms.push_back(now);
                night.PracticeEnded(now + 8 * kMinute);
                // The practice's replies: the sleeper is awake and answers the next two tones.
                answered = static_cast<int>(run.tones.size()) + 2;
                break;
            case SleepWindowsNight::Action::PlayEpisode:
                run.episodes.push_back(now);
                break;
            case SleepWindowsNight::Action::None:
                break;
        }
    }
    return run;
}

}  // namespace

TEST(SleepWindowsNight, CuesFollowTheOnsetInTheLateWindows) {
    SleepWindowsNight::Options options;
    options.episodes = 3;
    SleepWindowsNight night(kEngaged, options, Lowest);
    const NightRun run = RunNight(night, 2, kEngaged + 12 * 60 * kMinute);

    ASSERT_EQ(run.tones.size(), 4U);  // two answered, two missed
    const auto onset = night.FirstOnset();
    ASSERT_TRUE(onset);
    EXPECT_EQ(onset->time, run.tones[2]);
    EXPECT_FALSE(onset->fallback);
    const std::vector<int64_t> expected = {onset->time + 350 * kMinute, onset->time + 440 * kMinute,
                                           onset->time + 530 * kMinute};
    ASSERT_EQ(run.episodes.size(), 3U);
    for (size_t i = 0; i < 3; ++i) {
        // The check runs every 5 seconds: each episode at the first check at or after its time.
        EXPECT_GE(run.episodes[i], expected[i]);
        EXPECT_LT(run.episodes[i], expected[i] + 5);
    }
    EXPECT_EQ(night.CurrentPhase(), SleepWindowsNight::Phase::Done);
    EXPECT_TRUE(run.alarms.empty());
}

TEST(SleepWindowsNight, WakeBackToBedFindsOnsetAgainAndCuesTenMinutesAfterIt) {
    SleepWindowsNight::Options options;
    options.episodes = 2;
    options.wakeBackToBed = true;
    SleepWindowsNight night(kEngaged, options, Lowest);
    const NightRun run = RunNight(night, 0, kEngaged + 12 * 60 * kMinute);

    const auto first = night.FirstOnset();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->time, kEngaged + 10 * kMinute);  // the first tone, missed
    ASSERT_EQ(run.alarms.size(), 1U);
    EXPECT_GE(run.alarms[0], first->time + 6 * 60 * kMinute);  // by default six hours after onset
    EXPECT_LT(run.alarms[0], first->time + 6 * 60 * kMinute + 5);
    ASSERT_TRUE(night.PracticeEnd());
    EXPECT_EQ(*night.PracticeEnd(), run.alarms[0] + 8 * kMinute);

    const auto second = night.SecondOnset();
    ASSERT_TRUE(second);
    // The two tones after the practice were answered; the third and fourth missed.
    EXPECT_GT(second->time, *night.PracticeEnd());
    EXPECT_FALSE(second->fallback);
    ASSERT_EQ(run.episodes.size(), 2U);
    EXPECT_GE(run.episodes[0], second->time + 10 * kMinute);
    EXPECT_LT(run.episodes[0], second->time + 10 * kMinute + 5);
    EXPECT_GE(run.episodes[1], second->time + 90 * kMinute);  // 10 + 90 - 10 at the earliest
    for (const int64_t tone : run.tones) {
        EXPECT_TRUE(tone < run.alarms[0] || tone <= second->time + 4 * kMinute) << tone;
    }
}

// An early alarm (four and a half hours) does not bring the cues into the early night: the first
// comes no earlier than the first window after the first onset, the next a cycle later.
TEST(SleepWindowsNight, AfterAnEarlyAlarmTheFirstCueWaitsForTheFirstWindow) {
    SleepWindowsNight::Options options;
    options.episodes = 2;
    options.wakeBackToBed = true;
    options.alarmAfterOnsetMinutes = 270;
    SleepWindowsNight night(kEngaged, options, Lowest);
    const NightRun run = RunNight(night, 0, kEngaged + 12 * 60 * kMinute);

    const auto first = night.FirstOnset();
    const auto second = night.SecondOnset();
    ASSERT_TRUE(first && second);
    ASSERT_LT(second->time + 10 * kMinute, first->time + 6 * 60 * kMinute);  // early enough to tell
    ASSERT_EQ(run.episodes.size(), 2U);
    EXPECT_GE(run.episodes[0], first->time + 6 * 60 * kMinute);
    EXPECT_LT(run.episodes[0], first->time + 6 * 60 * kMinute + 5);
    EXPECT_GE(run.episodes[1], run.episodes[0] + 90 * kMinute - 5);
}
