#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/journal_progress.h"
#include "support/journal_nights.h"
#include "support/scoped_time_zone.h"

namespace {

using A = ReportAnswer;

JournalNight Night(int64_t id, int64_t engagedAt, int episodes, A lucid, A woke) {
    JournalNight night = MakeNight(id, engagedAt, engagedAt + 8 * 3600, episodes);
    night.report = MakeReport(id, A::Yes, lucid, woke);
    return night;
}

constexpr int64_t kMonday7December = 1796601600;  // 2026-12-07 00:00 UTC

}  // namespace

TEST(JournalProgress, WeeksCountNightsCuesLucidNightsAndWakeUpsWithEmptyWeeksBetween) {
    std::vector<JournalNight> nights = {
        Night(1, DecemberAt(0, 23), 3, A::Yes, A::No),      // Saturday 12th
        Night(2, DecemberAt(1, 23, 59), 2, A::No, A::Yes),  // Sunday 13th, the same week
        Night(3, DecemberAt(2, 0, 1), 1, A::Yes, A::Yes),   // Monday 14th, the next week
        Night(4, DecemberAt(16, 22), 0, A::NotAnswered, A::NotAnswered),  // Monday 28th
    };
    // A skipped report says nothing, whatever its answers.
    nights[3].report->skipped = true;
    nights[3].report->becameLucid = A::Yes;
    std::swap(nights[0], nights[2]);  // in any order
    // Tests count nowhere: one in the first week, one alone in the week after the last night.
    nights.push_back(MakeNight(5, DecemberAt(1, 12), DecemberAt(1, 12) + 5, 0));
    nights.push_back(MakeNight(6, DecemberAt(23, 12), DecemberAt(23, 12, 29), 0));

    const std::vector<WeekProgress> weeks = WeeklyProgress(nights);
    ASSERT_EQ(weeks.size(), 4u);
    EXPECT_EQ(weeks[0].weekStart, kMonday7December);
    EXPECT_EQ(weeks[3].weekStart, kMonday7December + 21 * 86400);
    const int expected[4][4] = {{2, 5, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (size_t i = 0; i < weeks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(weeks[i].nights, expected[i][0]);
        EXPECT_EQ(weeks[i].cues, expected[i][1]);
        EXPECT_EQ(weeks[i].lucidNights, expected[i][2]);
        EXPECT_EQ(weeks[i].wakeUps, expected[i][3]);
    }
    EXPECT_TRUE(WeeklyProgress({}).empty());
}

TEST(JournalProgress, WeeksBeginAtLocalMidnightAcrossTimeZonesAndSummerTime) {
    {
        ScopedTimeZone tenHoursEast("<+10>-10");
        // Sunday 13th 15:00 UTC is already Monday 14th 01:00 there.
        EXPECT_EQ(WeekStart(DecemberAt(1, 15)), kMonday7December + 7 * 86400 - 10 * 3600);
    }
    ScopedTimeZone centralEurope("CET-1CEST,M3.5.0,M10.5.0/3");
    constexpr int64_t kWednesday25March = 1774396800;  // 2026-03-25 00:00 UTC
    const std::vector<JournalNight> nights = {
        Night(1, kWednesday25March + 22 * 3600, 1, A::No, A::No),
        Night(2, kWednesday25March + 7 * 86400 + 22 * 3600, 1, A::No, A::No)};
    const std::vector<WeekProgress> weeks = WeeklyProgress(nights);
    ASSERT_EQ(weeks.size(), 2u);
    // Monday 23rd 00:00 CET, then Monday 30th 00:00 CEST: the clocks went forward in between.
    EXPECT_EQ(weeks[0].weekStart, kWednesday25March - 2 * 86400 - 3600);
    EXPECT_EQ(weeks[1].weekStart - weeks[0].weekStart, 7 * 86400 - 3600);
}

TEST(JournalProgress, LucidRateOverTheLastCuedNights) {
    std::vector<JournalNight> nights;
    for (int i = 0; i < 10; ++i) {
        const bool lucid = i == 0 || i == 1 || i == 9;
        nights.push_back(
            Night(i + 1, DecemberAt(i, 23), 2, lucid ? A::Yes : A::No, A::NotAnswered));
    }
    // Lucid without a cue: not a cued night, so it does not count either way.
    nights.push_back(Night(11, DecemberAt(10, 23), 0, A::Yes, A::No));

    const LucidRate week = LastNightsLucidRate(nights, 7);
    EXPECT_EQ(week.lucidNights, 1);
    EXPECT_EQ(week.nights, 7);
    EXPECT_EQ(LucidRateText(nights),
              "Lucid-night rate: last 7 cued nights 14 % (1 of 7), last 30 cued nights 30 % "
              "(3 of 10)");
    EXPECT_EQ(LucidRateText({Night(1, DecemberAt(0, 23), 0, A::Yes, A::No)}),
              "Lucid-night rate: no cued nights yet");
}

TEST(JournalProgress, FairNightsCompareCuedWithWithheldOnlyOnceEachNightIsTold) {
    auto drawn = [](int64_t id, const char* condition, A lucid, bool reported) {
        JournalNight night = Night(id, DecemberAt(static_cast<int>(id), 23), 2, lucid, A::No);
        night.night.plan.condition = condition;
        if (!reported) {
            night.report.reset();
        }
        return night;
    };
    std::vector<JournalNight> nights = {
        Night(1, DecemberAt(0, 23), 2, A::Yes, A::No),  // before the option: no draw
        drawn(2, "cued", A::Yes, true),
        drawn(3, "cued", A::No, true),
        drawn(4, "withheld", A::No, true),
        drawn(5, "withheld", A::Yes, false),  // not reported yet: still blind
    };
    const FairComparison comparison = CuedAgainstWithheldNights(nights);
    EXPECT_EQ(comparison.cued.nights, 2);
    EXPECT_EQ(comparison.cued.lucidNights, 1);
    EXPECT_EQ(comparison.withheld.nights, 1);
    EXPECT_EQ(comparison.withheld.lucidNights, 0);
    EXPECT_EQ(FairComparisonText(nights),
              "Fair nights, lucid: with cues 50 % (1 of 2), without cues 0 % (0 of 1)");
    EXPECT_EQ(FairComparisonText({nights[0], nights[4]}), "");

    // The told withheld night is no cued night in the rate and its episodes are no cues; the
    // blind one still counts as it looks (a cued night not reported yet).
    const LucidRate rate = LastNightsLucidRate(nights, 30);
    EXPECT_EQ(rate.nights, 3);
    EXPECT_EQ(rate.notReported, 1);
    const std::vector<WeekProgress> weeks = WeeklyProgress({nights[3], nights[4]});
    int cues = 0;
    for (const WeekProgress& week : weeks) {
        cues += week.cues;
    }
    EXPECT_EQ(cues, 2);
}

// A night skipped or never asked about says nothing of lucidity: it is left out of the rate and
// counted apart, so "1 of 3" never hides two nights nobody answered for.
TEST(JournalProgress, NightsNotReportedAreLeftOutOfTheRateAndCounted) {
    std::vector<JournalNight> nights = {
        Night(1, DecemberAt(0, 23), 2, A::Yes, A::No),
        Night(2, DecemberAt(1, 23), 2, A::Yes, A::No),         // skipped below
        MakeNight(3, DecemberAt(2, 23), DecemberAt(3, 6), 2),  // never asked about
    };
    nights[1].report->skipped = true;
    const LucidRate week = LastNightsLucidRate(nights, 7);
    EXPECT_EQ(week.lucidNights, 1);
    EXPECT_EQ(week.nights, 1);
    EXPECT_EQ(week.notReported, 2);
    EXPECT_EQ(LucidRateText(nights),
              "Lucid-night rate: last 7 cued nights 100 % (1 of 1; 2 not reported), last 30 cued "
              "nights 100 % (1 of 1; 2 not reported)");
    EXPECT_EQ(LucidRateText({nights[2]}),
              "Lucid-night rate: last 7 cued nights: 1 not reported, last 30 cued nights: 1 not "
              "reported");

    // A fair night's skipped report tells its kind but not whether it was lucid.
    for (JournalNight& night : nights) {
        night.night.plan.condition = "withheld";
    }
    EXPECT_EQ(FairComparisonText(nights),
              "Fair nights, lucid: with cues no nights yet, without cues 100 % (1 of 1; 1 not "
              "reported)");
}

// "I'm awake" within three minutes of a cue is a cue that woke the sleeper, as the report's
// "yes" is; later, or after a cue left out on a night whose kind is told, it is not.
TEST(JournalProgress, ImAwakeSoonAfterACueCountsAsWokenByACue) {
    const auto night = [](int64_t awakeAfterCue, const char* condition, bool told) {
        JournalNight made = Night(1, DecemberAt(0, 23), 2, A::No, A::NotAnswered);
        made.night.plan.condition = condition;
        if (std::string(condition) == "withheld") {
            for (EpisodeRecord& episode : made.episodes) {
                episode.cueWithheld = true;
            }
        }
        if (!told) {
            made.report.reset();
        }
        if (awakeAfterCue >= 0) {
            made.episodes.back().imAwake = true;
            made.night.imAwakeAt = made.episodes.back().firedAt + awakeAfterCue;
            made.night.disengagedAt = made.night.imAwakeAt;
        }
        return made;
    };
    const struct {
        const char* what;
        JournalNight night;
        int wakeUps;
    } cases[] = {
        {"13 s after the last cue", night(13, "", true), 1},
        {"at the end of the three minutes", night(180, "", true), 1},
        {"ten minutes after it", night(600, "", true), 0},
        {"no I'm awake", night(-1, "", true), 0},
        {"a fair night not told yet looks cued", night(13, "withheld", false), 1},
        {"a told night without cues", night(13, "withheld", true), 0},
        {"a told night with cues", night(13, "cued", true), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<WeekProgress> weeks = WeeklyProgress({c.night});
        ASSERT_EQ(weeks.size(), 1u);
        EXPECT_EQ(weeks[0].wakeUps, c.wakeUps);
    }
}
