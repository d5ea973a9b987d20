/*
 * Turns the journal's nights into the progress window's figures. Weekly counts are grouped by the
 * local Monday of each night's engage time, and lucid-night rates are tallied through Count. Local
 * calendar days are held as std::chrono sys_days, so week arithmetic works in whole days, and
 * LocalMidnight turns a day back into a wall-clock second. A fair night's withheld kind is used
 * only once its report exists, through RevealedWithheld. CuesSounded and everything built on it
 * therefore treat a night not yet told as cued.
 */
#include "core/journal/journal_progress.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/engine/night_cues.h"
#include "core/journal/test_nights.h"
#include "core/util/clock.h"

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The local calendar day of a wall-clock second, as a count of days since 1970-01-01.
sys_days LocalDay(int64_t time) {
    const std::tm local = LocalTime(time);
    return sys_days{std::chrono::year{local.tm_year + 1900} /
                    std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                    std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

sys_days MondayOf(sys_days day) {
    // Weekday subtraction wraps modulo 7, so a Sunday goes back 6 days to its week's Monday and a
    // Monday goes back 0.
    return day - (std::chrono::weekday{day} - std::chrono::Monday);
}

// 00:00 local time of a calendar day.
int64_t LocalMidnight(sys_days day) {
    const std::chrono::year_month_day date{day};
    std::tm local{};
    local.tm_year = static_cast<int>(date.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    // A tm_isdst of -1 lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);
    // Not representable: the day at 00:00 UTC is close enough for a chart's week.
    return time == static_cast<std::time_t>(-1)
               ? std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count()
               : static_cast<int64_t>(time);
}

// The member pointer picks which answer to test; a skipped or missing report is never a Yes.
bool Yes(const JournalNight& night, ReportAnswer MorningReport::*answer) {
    return night.report.has_value() && !night.report->skipped &&
           (*night.report).*answer == ReportAnswer::Yes;
}

// A fair night's kind is told only once its report is saved or skipped; until then it counts as
// it looks, a night with cues.
bool RevealedWithheld(const JournalNight& night) {
    return night.report.has_value() && night.night.plan.condition == "withheld";
}

bool CuesSounded(const JournalNight& night) {
    // A night without episodes never counts as cued, and neither does a night revealed as
    // withheld.
    return !night.episodes.empty() && !RevealedWithheld(night);
}

bool Reported(const JournalNight& night) {
    return night.report.has_value() && !night.report->skipped;
}

// Counts the night in the rate when its report was saved, and apart when not.
void Count(LucidRate& rate, const JournalNight& night) {
    // Skipped and missing reports go to notReported and never into nights, so the rate's
    // denominator holds only saved reports.
    if (!Reported(night)) {
        ++rate.notReported;
        return;
    }
    ++rate.nights;
    rate.lucidNights += Yes(night, &MorningReport::becameLucid) ? 1 : 0;
}

// The report says a cue woke the sleeper, or "I'm awake" came soon after one. A fair night not yet
// told counts as it looks, a night with cues, so the chart tells nothing of its kind.
bool WokenByCue(const JournalNight& night) {
    if (Yes(night, &MorningReport::wokeByCue)) {
        return true;
    }
    const int64_t awake = night.night.imAwakeAt;
    // The awake time must be at or after the cue and no more than kWokeWithinSeconds after it.
    // Cues that never fired (firedAt 0) are ignored.
    return awake != 0 && CuesSounded(night) &&
           std::any_of(night.episodes.begin(), night.episodes.end(), [awake](const auto& episode) {
               return episode.firedAt != 0 && episode.firedAt <= awake &&
                      awake - episode.firedAt <= kWokeWithinSeconds;
           });
}

int Percent(const LucidRate& rate) {
    // Adding half the denominator rounds to the nearest: 1 of 3 gives 101 / 3 = 33, and 2 of 3
    // gives 201 / 3 = 67. The caller must ensure nights is above zero; PartText returns before
    // calling this when it is not.
    return (rate.lucidNights * 100 + rate.nights / 2) / rate.nights;
}

// "33 % (1 of 3)", "50 % (1 of 2; 1 not reported)", or "2 not reported" with no rate.
std::string PartText(const LucidRate& rate) {
    std::string notReported = std::to_string(rate.notReported) + " not reported";
    if (rate.nights == 0) {
        return notReported;
    }
    return std::to_string(Percent(rate)) + " % (" + std::to_string(rate.lucidNights) + " of " +
           std::to_string(rate.nights) + (rate.notReported > 0 ? "; " + notReported : "") + ")";
}

std::string RateText(const LucidRate& rate, int count) {
    // With no rate the colon leads straight into the count, as in "last 7 cued nights: 2 not
    // reported".
    return "last " + std::to_string(count) + " cued nights" + (rate.nights == 0 ? ": " : " ") +
           PartText(rate);
}

}  // namespace

int64_t WeekStart(int64_t time) {
    return LocalMidnight(MondayOf(LocalDay(time)));
}

std::vector<WeekProgress> WeeklyProgress(const std::vector<JournalNight>& allNights) {
    const std::vector<const JournalNight*> nights = WithoutTestNights(allNights);
    if (nights.empty()) {
        return {};
    }
    std::vector<sys_days> mondays;
    mondays.reserve(nights.size());
    for (const JournalNight* night : nights) {
        mondays.push_back(MondayOf(LocalDay(night->night.engagedAt)));
    }
    // Only the earliest and latest Mondays matter; the order of the nights does not.
    const auto [first, last] = std::minmax_element(mondays.begin(), mondays.end());
    const sys_days firstMonday = *first;
    // Both ends are Mondays, so the day difference divides by 7 exactly: Mondays 14 days apart
    // give 3 weeks, and a middle week without nights stays all zeros.
    std::vector<WeekProgress> weeks(static_cast<size_t>((*last - firstMonday).count() / 7 + 1));
    for (size_t i = 0; i < weeks.size(); ++i) {
        // Each start is worked out as its own local midnight rather than by adding seconds, so a
        // daylight-saving change inside the span does not move later weeks off 00:00.
        weeks[i].weekStart = LocalMidnight(firstMonday + days{7 * static_cast<int64_t>(i)});
    }
    for (size_t i = 0; i < nights.size(); ++i) {
        WeekProgress& week = weeks[static_cast<size_t>((mondays[i] - firstMonday).count() / 7)];
        const JournalNight& night = *nights[i];
        ++week.nights;
        week.cues += CuesSounded(night) ? static_cast<int>(night.episodes.size()) : 0;
        // Lucid nights and wake-ups are counted for every night in the week, whether or not its
        // cues sounded.
        week.lucidNights += Yes(night, &MorningReport::becameLucid) ? 1 : 0;
        week.wakeUps += WokenByCue(night) ? 1 : 0;
    }
    return weeks;
}

LucidRate LastNightsLucidRate(const std::vector<JournalNight>& nights, int count) {
    LucidRate rate;
    // Only cued nights count toward `count`, whether reported or not; other nights are passed over
    // without using up the count.
    for (auto it = nights.rbegin(); it != nights.rend() && rate.nights + rate.notReported < count;
         ++it) {
        if (CuesSounded(*it)) {
            Count(rate, *it);
        }
    }
    return rate;
}

FairComparison CuedAgainstWithheldNights(const std::vector<JournalNight>& nights) {
    FairComparison comparison;
    for (const JournalNight& night : nights) {
        // A night needs a report (saved or skipped), at least one episode and a drawn condition. A
        // skipped report still lands on its side, as not reported.
        if (IsTestNight(night) || !night.report.has_value() || night.episodes.empty() ||
            night.night.plan.condition.empty()) {
            continue;
        }
        // The ternary picks which side's LucidRate Count updates in place.
        Count(RevealedWithheld(night) ? comparison.withheld : comparison.cued, night);
    }
    return comparison;
}

std::string FairComparisonText(const std::vector<JournalNight>& nights) {
    const FairComparison comparison = CuedAgainstWithheldNights(nights);
    auto part = [](const LucidRate& rate) {
        return rate.nights + rate.notReported == 0 ? std::string("no nights yet") : PartText(rate);
    };
    // The text is empty only when neither side has a single night, reported or not.
    if (comparison.cued.nights + comparison.cued.notReported + comparison.withheld.nights +
            comparison.withheld.notReported ==
        0) {
        return "";
    }
    return "Fair nights, lucid: with cues " + part(comparison.cued) + ", without cues " +
           part(comparison.withheld);
}

std::string LucidRateText(const std::vector<JournalNight>& nights) {
    const LucidRate week = LastNightsLucidRate(nights, 7);
    // The scan of the last 7 stops only once it has found 7 cued nights, so finding none means the
    // journal has no cued night at all, and the 30-night rate is skipped.
    if (week.nights + week.notReported == 0) {
        return "Lucid-night rate: no cued nights yet";
    }
    return "Lucid-night rate: " + RateText(week, 7) + ", " +
           RateText(LastNightsLucidRate(nights, 30), 30);
}
