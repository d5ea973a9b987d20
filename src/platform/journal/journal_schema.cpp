#include "platform/journal/journal_schema.h"

#include <string>

#include "core/journal/journal_store.h"
#include "platform/journal/sqlite_statement.h"

namespace {

int UserVersion(sqlite3* db) {
    SqliteStatement statement(db, "PRAGMA user_version");
    return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

void CreateVersion1(sqlite3* db) {
    Exec(db,
         "CREATE TABLE nights ("
         " id INTEGER PRIMARY KEY,"
         " engaged_at INTEGER NOT NULL,"
         " disengaged_at INTEGER NOT NULL DEFAULT 0,"
         " im_awake_at INTEGER NOT NULL DEFAULT 0,"
         " first_episode_minutes INTEGER NOT NULL,"
         " subsequent_minutes INTEGER NOT NULL,"
         " subsequent_episodes INTEGER NOT NULL,"
         " randomization_percent INTEGER NOT NULL,"
         " chime_repeats INTEGER NOT NULL,"
         " chime_volume INTEGER NOT NULL,"
         " message_volume INTEGER NOT NULL,"
         " fade_in_ms INTEGER NOT NULL,"
         " volume_cap INTEGER NOT NULL);"
         "CREATE INDEX nights_by_engaged_at ON nights (engaged_at);"
         "CREATE TABLE episodes ("
         " id INTEGER PRIMARY KEY,"
         " night_id INTEGER NOT NULL REFERENCES nights (id),"
         " label TEXT NOT NULL,"
         " due_at INTEGER NOT NULL,"
         " fired_at INTEGER NOT NULL,"
         " chime TEXT NOT NULL,"
         " message TEXT NOT NULL,"
         " chime_repeats INTEGER NOT NULL,"
         " chime_volume INTEGER NOT NULL,"
         " message_volume INTEGER NOT NULL,"
         " errors TEXT NOT NULL,"
         " im_awake INTEGER NOT NULL DEFAULT 0);"
         "CREATE INDEX episodes_by_night ON episodes (night_id, id);"
         "CREATE TABLE reports ("
         " night_id INTEGER PRIMARY KEY REFERENCES nights (id),"
         " answered_at INTEGER NOT NULL,"
         " skipped INTEGER NOT NULL,"
         " heard_cue INTEGER NOT NULL,"
         " became_lucid INTEGER NOT NULL,"
         " woke_by_cue INTEGER NOT NULL,"
         " notes TEXT NOT NULL);"
         "PRAGMA user_version = 1;");
}

// Each step ends by setting its own version, inside the one transaction of the migration.
void MigrateToVersion2(sqlite3* db) {
    Exec(db,
         "ALTER TABLE nights ADD COLUMN trained INTEGER NOT NULL DEFAULT 0;"
         "CREATE TABLE trainings ("
         " id INTEGER PRIMARY KEY,"
         " started_at INTEGER NOT NULL,"
         " ended_at INTEGER NOT NULL,"
         " planned_minutes INTEGER NOT NULL,"
         " rounds_played INTEGER NOT NULL,"
         " rounds_confirmed INTEGER NOT NULL,"
         " completed INTEGER NOT NULL);"
         "CREATE INDEX trainings_by_started_at ON trainings (started_at);"
         "PRAGMA user_version = 2;");
}

// The night plans: how each night was planned and what the plan found, and each episode's cue
// level and whether its cue was withheld. Older nights read as timer nights without a fair-night
// draw.
void MigrateToVersion3(sqlite3* db) {
    Exec(db,
         "ALTER TABLE nights ADD COLUMN plan TEXT NOT NULL DEFAULT 'timer';"
         "ALTER TABLE nights ADD COLUMN condition TEXT NOT NULL DEFAULT '';"
         "ALTER TABLE nights ADD COLUMN onset_at INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE nights ADD COLUMN onset_fallback INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE nights ADD COLUMN alarm_at INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE nights ADD COLUMN practice_ended_at INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE nights ADD COLUMN second_onset_at INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE nights ADD COLUMN second_onset_fallback INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE episodes ADD COLUMN level_steps INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE episodes ADD COLUMN cue_withheld INTEGER NOT NULL DEFAULT 0;"
         "PRAGMA user_version = 3;");
}

// The trained cue and the room check: which chimes and messages each training session drew from
// (by content), and what the microphone made of each episode's cue. Older sessions' cues are not
// known; older episodes were not listened for.
void MigrateToVersion4(sqlite3* db) {
    Exec(db,
         "ALTER TABLE trainings ADD COLUMN cue_known INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE trainings ADD COLUMN chime_hashes TEXT NOT NULL DEFAULT '';"
         "ALTER TABLE trainings ADD COLUMN message_hashes TEXT NOT NULL DEFAULT '';"
         "ALTER TABLE episodes ADD COLUMN room_check TEXT NOT NULL DEFAULT '';"
         "ALTER TABLE episodes ADD COLUMN room_level_before REAL NOT NULL DEFAULT 0;"
         "ALTER TABLE episodes ADD COLUMN room_level_during REAL NOT NULL DEFAULT 0;"
         "PRAGMA user_version = 4;");
}

void RefuseNewer(int version) {
    if (version > kJournalSchemaVersion) {
        throw JournalError("the journal is of version " + std::to_string(version) +
                           ", newer than this program knows (" +
                           std::to_string(kJournalSchemaVersion) + ")");
    }
}

}  // namespace

static_assert(kJournalSchemaVersion == 4, "each version needs its step in BringSchemaUpToDate");

void BringSchemaUpToDate(sqlite3* db) {
    // Read first, outside a write transaction: a current journal on a read-only disk still opens.
    int version = UserVersion(db);
    RefuseNewer(version);
    if (version == kJournalSchemaVersion) {
        return;
    }
    SqliteTransaction transaction(db);
    version = UserVersion(db);  // another copy of the program may have migrated meanwhile
    RefuseNewer(version);
    if (version < 1) {
        CreateVersion1(db);
    }
    if (version < 2) {
        MigrateToVersion2(db);
    }
    if (version < 3) {
        MigrateToVersion3(db);
    }
    if (version < 4) {
        MigrateToVersion4(db);
    }
    transaction.Commit();
}
