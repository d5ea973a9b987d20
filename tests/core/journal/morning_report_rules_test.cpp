#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/journal/morning_report_rules.h"
#include "support/fake_clock.h"
#include "support/journal_nights.h"
#include "support/scoped_time_zone.h"

namespace {

using A = ReportAnswer;

JournalNight Reported(JournalNight night, bool skipped) {
    night.report = MakeReport(night.night.id, A::Yes, A::No, A::No, skipped);
    return night;
}

// The night a case expects to be asked about: its id, or 0 for none.
int64_t DueId(const std::vector<JournalNight>& nights, const Clock& clock, bool engagedNow) {
    const std::optional<JournalNight> due = NightDueForReport(nights, clock.Now(), engagedNow);
    return due ? due->night.id : 0;
}

// Sets TZ for the test's time and back to UTC (as every test runs) after it.

}  // namespace

TEST(MorningReportRules, WhichNightIsDueWhen) {
    // Night 1: engaged Saturday 23:00, ended Sunday 05:00, three cues.
    const JournalNight usual = MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), 3);
    // Night 2: engaged after midnight (Sunday 00:30), ended 06:00.
    const JournalNight late = MakeNight(2, DecemberAt(1, 0, 30), DecemberAt(1, 6), 2);
    // Night 3: the program was killed at night; its last cue fired at 02:00.
    const JournalNight killed = MakeNight(3, DecemberAt(1, 0, 30), 0, 3);
    // Night 4: a nap on Sunday afternoon.
    const JournalNight nap = MakeNight(4, DecemberAt(1, 14), DecemberAt(1, 15, 30), 1);
    // Night 5: disengaged before any cue.
    const JournalNight uncued = MakeNight(5, DecemberAt(1, 23), DecemberAt(2, 6), 0);

    struct Case {
        const char* what;
        std::vector<JournalNight> nights;
        int64_t now;
        bool engagedNow;
        int64_t due;
    };
    const std::vector<Case> cases = {
        {"restored at 07:00 after a night engaged the day before",
         {usual},
         DecemberAt(1, 7),
         false,
         1},
        {"the next calendar day is enough, even soon after the end",
         {usual},
         DecemberAt(1, 5, 10),
         false,
         1},
        {"a night still engaged is never due",
         {MakeNight(1, DecemberAt(0, 23), 0, 3)},
         DecemberAt(1, 9),
         true,
         0},
        {"engaged after midnight: not within the hour after its end",
         {late},
         DecemberAt(1, 6, 59),
         false,
         0},
        {"engaged after midnight: an hour after its end", {late}, DecemberAt(1, 7), false, 2},
        {"killed in the night: ends at its last cue", {killed}, DecemberAt(1, 3, 1), false, 3},
        {"killed in the night: not yet an hour after its last cue",
         {killed},
         DecemberAt(1, 2, 59),
         false,
         0},
        {"a nap, half an hour after", {nap}, DecemberAt(1, 16), false, 0},
        {"a nap, an hour after", {nap}, DecemberAt(1, 16, 30), false, 4},
        {"a night without cues is not asked about", {uncued}, DecemberAt(2, 9), false, 0},
        {"an answered report is not asked again",
         {Reported(usual, false)},
         DecemberAt(1, 9),
         false,
         0},
        {"a skipped report is not asked again",
         {Reported(usual, true)},
         DecemberAt(1, 9),
         false,
         0},
        {"only the latest night: a later night without cues hides an earlier one",
         {usual, uncued},
         DecemberAt(2, 9),
         false,
         0},
        {"only the latest night: a later reported night hides an earlier one",
         {usual, Reported(nap, false)},
         DecemberAt(2, 9),
         false,
         0},
        {"the latest by its engage, in whatever order the nights come",
         {nap, usual},
         DecemberAt(2, 9),
         false,
         4},
        {"engaged again: the new night is the latest and still engaged",
         {usual, MakeNight(6, DecemberAt(1, 22), 0, 0)},
         DecemberAt(1, 22, 5),
         true,
         0},
        {"a test engaged and disengaged after it leaves it due",
         {usual, MakeNight(7, DecemberAt(1, 8), DecemberAt(1, 8) + 5, 0)},
         DecemberAt(1, 9),
         false,
         1},
        {"so does a test killed while engaged",
         {usual, MakeNight(7, DecemberAt(1, 8), 0, 0)},
         DecemberAt(1, 9),
         false,
         1},
        {"only tests: nothing is due",
         {MakeNight(7, DecemberAt(1, 8), DecemberAt(1, 8, 29), 0)},
         DecemberAt(1, 10),
         false,
         0},
        {"a night from more than a week ago is not asked about",
         {usual},
         DecemberAt(8, 0),
         false,
         0},
        {"six days later it still is", {usual}, DecemberAt(6, 22), false, 1},
        {"an empty journal", {}, DecemberAt(1, 9), false, 0},
    };
    FakeClock clock;
    for (const Case& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(DueId(c.nights, clock, c.engagedNow), c.due) << c.what;
    }
}

TEST(MorningReportRules, TheCalendarDayIsTheLocalOne) {
    // Engaged at 13:30 UTC, ended 14:00 UTC, asked at 14:10 UTC.
    const std::vector<JournalNight> nights = {
        MakeNight(1, DecemberAt(0, 13, 30), DecemberAt(0, 14), 1)};
    FakeClock clock(DecemberAt(0, 14, 10));
    EXPECT_EQ(DueId(nights, clock, false), 0);  // UTC: the same afternoon
    ScopedTimeZone tenHoursEast("<+10>-10");
    EXPECT_EQ(DueId(nights, clock, false), 1);  // 23:30 to 00:10 local: the next day
}

TEST(MorningReportRules, TheMenuOffersTheLatestNightNotEngaged) {
    const JournalNight first = MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), 3);
    JournalNight reported = MakeNight(2, DecemberAt(1, 23), DecemberAt(2, 5), 0);
    reported.report = MakeReport(2, A::No, A::No, A::No);
    const JournalNight running = MakeNight(3, DecemberAt(2, 23), 0, 1);

    // A reported night and one without cues are offered too: the report can be changed.
    EXPECT_EQ(NightForReportMenu({first, reported}, false)->night.id, 2);
    EXPECT_EQ(NightForReportMenu({first, reported, running}, true)->night.id, 2);
    EXPECT_EQ(NightForReportMenu({first, reported, running}, false)->night.id, 3);
    EXPECT_FALSE(NightForReportMenu({}, false).has_value());
    EXPECT_FALSE(NightForReportMenu({running}, true).has_value());

    // A test after the night is not offered; the night before it is.
    const JournalNight test = MakeNight(4, DecemberAt(3, 20), DecemberAt(3, 20) + 7, 0);
    EXPECT_EQ(NightForReportMenu({first, reported, test}, false)->night.id, 2);
    EXPECT_FALSE(NightForReportMenu({test}, false).has_value());
}

// A fair night's kind is told only once its report is kept, saved or skipped; a night without a
// draw never tells one. Once told, the answers are closed to change.
TEST(MorningReportRules, AFairNightsKindIsToldOnlyOnceItsReportIsKept) {
    const auto night = [](const char* condition, int report) {
        JournalNight made = MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), 2);
        made.night.plan.condition = condition;
        return report < 0 ? made : Reported(made, report == 1);
    };
    const std::string cued =
        "This was a night with cues: they were played as planned. The progress window compares "
        "these nights with the fair nights without cues.";
    const std::string withheld =
        "This was a fair night without cues: the cues were left out, and no cue sounded. The "
        "progress window compares these nights with the nights with cues.";
    const struct {
        const char* condition;
        int report;  // -1 none, 0 saved, 1 skipped
        std::string text;
    } cases[] = {
        {"", -1, ""},      {"", 0, ""},       {"cued", -1, ""},          {"withheld", -1, ""},
        {"cued", 0, cued}, {"cued", 1, cued}, {"withheld", 0, withheld}, {"withheld", 1, withheld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " " + std::to_string(c.report));
        const JournalNight shown = night(c.condition, c.report);
        EXPECT_EQ(NightConditionText(shown), c.text);
        EXPECT_EQ(ReportClosedToChange(shown), !c.text.empty());
    }
}

// What the report says the night held: cues, except on a fair night before its report is kept,
// when only the number of episodes is told (true of both kinds), and on a night without cues
// once it is told, when no cue is counted.
TEST(MorningReportRules, TheNightsCountIsTrueOfBothKindsUntilTheReportIsKept) {
    const struct {
        const char* condition;
        int report;  // -1 none, 0 saved, 1 skipped
        int episodes;
        std::string text;
    } cases[] = {
        {"", -1, 3, "3 cues"},
        {"", 0, 1, "1 cue"},
        {"cued", -1, 1, "1 episode"},
        {"withheld", -1, 1, "1 episode"},
        {"withheld", -1, 2, "2 episodes"},
        {"cued", 0, 2, "2 cues"},
        {"withheld", 0, 1, "1 episode, no cue sounded"},
        {"withheld", 1, 2, "2 episodes, no cue sounded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " " + std::to_string(c.report) + " " +
                     std::to_string(c.episodes));
        JournalNight night = MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), c.episodes);
        night.night.plan.condition = c.condition;
        if (c.report >= 0) {
            night = Reported(night, c.report == 1);
        }
        EXPECT_EQ(NightCountText(night), c.text);
    }
}
