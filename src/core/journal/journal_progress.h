#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"

// The figures of the progress window, from the journal's nights.
//
// A night is one engaged stretch of the journal that was not a test (test_nights.h). A lucid night
// is one whose report answers "Yes" to "became lucid"; a wake-up is a night woken by a cue: its
// report answers "Yes" to "woke because of a cue", or "I'm awake" came within kWokeWithinSeconds
// of a cue, as the help says. Cues are the night's episodes.

// One calendar week (local time, Monday to Sunday) by the engage times of its nights.
struct WeekProgress {
    int64_t weekStart = 0;  // Monday 00:00 local time
    int nights = 0;
    int cues = 0;
    int lucidNights = 0;
    int wakeUps = 0;
};

// Every week from the first night's to the last night's, oldest first, weeks without nights
// included (as zeros), so a chart shows the pauses. Test nights (test_nights.h) are left out.
// Empty for no nights.
std::vector<WeekProgress> WeeklyProgress(const std::vector<JournalNight>& nights);

// Monday 00:00 local time of the week holding `time`.
int64_t WeekStart(int64_t time);

// The lucid-night rate is taken over cued nights (at least one episode): a night whose program
// was disengaged before any cue did not try, and the report is only asked after cued nights. A
// night whose report was skipped or never given tells nothing of lucidity: it is left out of the
// rate and counted apart.
struct LucidRate {
    int lucidNights = 0;
    int nights = 0;  // with a saved report; fewer than asked for while the journal is young
    int notReported = 0;
};

// The rate over the last `count` cued nights, reported or not; `nights` oldest first.
LucidRate LastNightsLucidRate(const std::vector<JournalNight>& nights, int count);

// Fair nights (the option that leaves out the cues on some nights): the lucid-night rate of the
// nights with cues against those without, over drawn nights with an episode whose report is saved
// or skipped (until then a night's kind is not told). Test nights are left out.
struct FairComparison {
    LucidRate cued;
    LucidRate withheld;
};
FairComparison CuedAgainstWithheldNights(const std::vector<JournalNight>& nights);

// "Fair nights, lucid: with cues 17 % (5 of 30), without cues 5 % (1 of 20; 2 not reported)"; empty
// while no drawn night has its report.
std::string FairComparisonText(const std::vector<JournalNight>& nights);

// "Lucid-night rate: last 7 cued nights 33 % (2 of 6; 1 not reported), last 30 cued nights 17 % (5
// of 30)", or "last 7 cued nights: 2 not reported" while none of them has a saved report; while
// there are none, "Lucid-night rate: no cued nights yet".
std::string LucidRateText(const std::vector<JournalNight>& nights);
