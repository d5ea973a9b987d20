/*
 * Picks which night the morning report is about and words what the report says of it.
 * NightDueForReport and NightForReportMenu both scan the unsorted nights with LatestWhere, ordered
 * by Later, and differ only in which nights the filter lets through. NightDueForReport then
 * applies the due rules, with NightEnd standing in for a missing disengage. Both text functions
 * depend on ReportClosedToChange, so a drawn night's kind shows only once its report is kept.
 */
#include "core/journal/morning_report_rules.h"

#include <algorithm>
#include <ctime>

#include "core/journal/test_nights.h"
#include "core/plan/fair_nights.h"
#include "core/util/clock.h"

namespace {

// A night with disengagedAt 0 counts as engaged only while the program is engaged; once engagedNow
// is false, a night left open by a killed program counts as finished.
bool EngagedOn(const JournalNight& night, bool engagedNow) {
    return engagedNow && night.night.disengagedAt == 0;
}

// Years are compared first, then days of the year: 23:50 on 31 December is an earlier day than
// 00:10 on 1 January even though its tm_yday is larger.
bool EarlierCalendarDay(int64_t earlier, int64_t later) {
    const std::tm a = LocalTime(earlier);
    const std::tm b = LocalTime(later);
    return a.tm_year != b.tm_year ? a.tm_year < b.tm_year : a.tm_yday < b.tm_yday;
}

// Ties on the engage second fall to the larger id, so the latest night does not depend on the
// order of the input.
bool Later(const JournalNight& a, const JournalNight& b) {
    if (a.night.engagedAt != b.night.engagedAt) {
        return a.night.engagedAt > b.night.engagedAt;
    }
    return a.night.id > b.night.id;
}

// The latest night of `nights` that passes `keep`; nullptr for none.
template <typename Keep>
const JournalNight* LatestWhere(const std::vector<JournalNight>& nights, Keep keep) {
    const JournalNight* latest = nullptr;
    for (const JournalNight& night : nights) {
        if (keep(night) && (latest == nullptr || Later(night, *latest))) {
            latest = &night;
        }
    }
    return latest;
}

}  // namespace

int64_t NightEnd(const JournalNight& night) {
    if (night.night.disengagedAt != 0) {
        return night.night.disengagedAt;
    }
    int64_t end = night.night.engagedAt;
    for (const EpisodeRecord& episode : night.episodes) {
        // Zero times never lower the result, and an episode that was due but has firedAt 0 still
        // extends the end through its dueAt.
        end = std::max({end, episode.dueAt, episode.firedAt});
    }
    return end;
}

std::optional<JournalNight> NightDueForReport(const std::vector<JournalNight>& nights, int64_t now,
                                              bool engagedNow) {
    // The night being engaged now has not shown yet whether it is a test; it is never due, and
    // it hides the nights before it.
    const JournalNight* latest = LatestWhere(nights, [engagedNow](const JournalNight& n) {
        // An engaged test night is kept so that it can become the latest and make the check below
        // answer nothing. A finished test night is skipped, which leaves the real night before it
        // to be asked about.
        return !IsTestNight(n) || EngagedOn(n, engagedNow);
    });
    if (latest == nullptr || EngagedOn(*latest, engagedNow) || latest->episodes.empty() ||
        latest->report.has_value() || latest->night.engagedAt < now - kReportLookBackSeconds) {
        return std::nullopt;
    }
    // Example: a night engaged at 22:00 is due at 01:00 the next day because of the day change,
    // even if its last episode was at 00:50.
    if (EarlierCalendarDay(latest->night.engagedAt, now) ||
        now - NightEnd(*latest) >= kReportDelaySeconds) {
        return *latest;
    }
    return std::nullopt;
}

std::optional<JournalNight> NightForReportMenu(const std::vector<JournalNight>& nights,
                                               bool engagedNow) {
    // Unlike the due check, the engaged night is filtered out rather than kept, so the menu falls
    // back to the latest finished real night, however old and whether reported or not.
    const JournalNight* latest = LatestWhere(nights, [engagedNow](const JournalNight& n) {
        return !EngagedOn(n, engagedNow) && !IsTestNight(n);
    });
    if (latest == nullptr) {
        return std::nullopt;
    }
    return *latest;
}

bool ReportClosedToChange(const JournalNight& night) {
    // A non-empty condition marks a drawn night; a night without a draw stays open to change.
    return night.report.has_value() && !night.night.plan.condition.empty();
}

std::string NightCountText(const JournalNight& night) {
    const std::size_t count = night.episodes.size();
    const std::string number = std::to_string(count);
    // A drawn night before its report is kept always reaches the "episodes" wording, which both
    // kinds share.
    if (night.night.plan.condition.empty() ||
        (ReportClosedToChange(night) &&
         night.night.plan.condition == NightConditionName(NightCondition::Cued))) {
        return number + (count == 1 ? " cue" : " cues");
    }
    const std::string episodes = number + (count == 1 ? " episode" : " episodes");
    // Only a closed withheld night gets the suffix, since a closed cued night returned above.
    return ReportClosedToChange(night) ? episodes + ", no cue sounded" : episodes;
}

std::string NightConditionText(const JournalNight& night) {
    if (!ReportClosedToChange(night)) {
        return "";
    }
    // Any other non-empty condition, cued included, gets the cued text.
    if (night.night.plan.condition == NightConditionName(NightCondition::Withheld)) {
        return "This was a fair night without cues: the cues were left out, and no cue sounded. "
               "The progress window compares these nights with the nights with cues.";
    }
    return "This was a night with cues: they were played as planned. The progress window "
           "compares these nights with the fair nights without cues.";
}
