#pragma once

#include <sqlite3.h>

// The journal's tables, versioned with `PRAGMA user_version`:
//   1  nights (with the settings that shaped each), their episodes, and the morning reports.
//   2  the pre-sleep training sessions, and each night's "trained" flag (0 for older nights).
// A fresh file is created as version 1 and then migrated, so every migration runs on every new
// journal, not only on old ones.
//   3  each night's plan, fair-night condition, onset and wake-back-to-bed times; each episode's
//      cue level and whether its cue was withheld (older nights: timer plan, no draw).
//   4  each training session's cue by content (unknown for older sessions); each episode's room
//      check and its two levels (older episodes: not listened for).
inline constexpr int kJournalSchemaVersion = 4;

// Brings the open journal's schema up to kJournalSchemaVersion in one transaction; a journal that
// is already current is only read. A journal from a newer program is refused (JournalError) and
// left untouched: its tables may mean something this program does not know.
void BringSchemaUpToDate(sqlite3* db);
