#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"

// When the morning report is asked for, and about which night.
//
// Only the latest night of the journal is ever asked about; test nights (test_nights.h) are not
// nights here, so a test after a real night leaves that night to be asked about. It is due when
//   - the program is not engaged on it (a night still engaged is never due; a night whose
//     disengage was never recorded, because the program was killed, counts as finished once the
//     program is no longer engaged),
//   - it had at least one episode,
//   - it has no report yet (answered or skipped), and
//   - it was engaged within the last kReportLookBackSeconds (a night from weeks ago is not asked
//     about at a restore; the menu still offers it),
//   - it was engaged on an earlier calendar day (local time) than now, or it ended at least
//     kReportDelaySeconds ago. The second clause covers the sleeper who engages after midnight:
//     engaged at 00:30, ended at 06:00, the window restored at 07:00 asks.
// A night that was never disengaged ended, as far as the journal knows, at its last episode.

inline constexpr int64_t kReportLookBackSeconds = int64_t{7} * 24 * 60 * 60;
// How long after its end a night engaged on the same calendar day becomes due.
inline constexpr int64_t kReportDelaySeconds = int64_t{60} * 60;

// The night due for a report at `now`, given the journal's recent nights in any order and whether
// the program is engaged now; nullopt when none is due. Nights engaged before
// now - kReportLookBackSeconds need not be passed.
std::optional<JournalNight> NightDueForReport(const std::vector<JournalNight>& nights, int64_t now,
                                              bool engagedNow);

// The night the menu's report is about: the latest night the program is not engaged on, whether
// or not it was reported already (its report can be changed); never a test night.
std::optional<JournalNight> NightForReportMenu(const std::vector<JournalNight>& nights,
                                               bool engagedNow);

// When the night ended as far as the journal knows: its disengage, else its last episode, else
// its engage.
int64_t NightEnd(const JournalNight& night);

// Fair nights: whether a drawn night's cues were played or left out is told only once its report
// is kept (saved or skipped); before, nothing shows it. The answers of such a night are then
// closed to change, since answers given after its kind is known are no longer blind.

// What the report says of the night's kind; empty for a night without a draw or without a report.
std::string NightConditionText(const JournalNight& night);

// What the report says the night held: "3 cues"; on a drawn night before its report is kept, only
// its episodes, which both kinds have ("3 episodes"); once a night without cues is told, that none
// sounded ("3 episodes, no cue sounded").
std::string NightCountText(const JournalNight& night);

// Whether the night's report can no longer be changed: a drawn night whose report is kept.
bool ReportClosedToChange(const JournalNight& night);
