/*
 * Keeps the dream journal in one SQLite connection. Open creates the file if it is missing, sets
 * the busy timeout and foreign keys, and migrates the schema; every later call goes through Db(),
 * which throws while nothing is open. Each write method runs its statements in one write
 * transaction that rolls back if any step throws, so a change and its check land together or not
 * at all. Nights reads nights, episodes and reports with one query each in a single read
 * transaction and joins them by night id. CheckJournalFile opens a file on a connection of its own
 * and runs quick_check on it.
 */
#include "platform/journal/sqlite_journal_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <unordered_map>

#include "platform/journal/journal_schema.h"
#include "platform/journal/sqlite_statement.h"

namespace {

// Column positions follow the night SELECT in Nights: 0 to 13 are the night and its settings, and
// 14 to 21 are the plan columns that WritePlan writes, so a new column means changing both
// together.
NightRecord ReadNight(const SqliteStatement& row) {
    NightRecord night;
    night.id = row.Int(0);
    night.engagedAt = row.Int(1);
    night.disengagedAt = row.Int(2);
    night.imAwakeAt = row.Int(3);
    night.trained = row.Int(4) != 0;
    NightSettings& s = night.settings;
    s.firstEpisodeMinutes = row.Int(5);
    s.subsequentMinutes = row.Int(6);
    s.subsequentEpisodes = row.Int(7);
    s.randomizationPercent = row.Int(8);
    s.chimeRepeats = row.Int(9);
    s.chimeVolume = row.Int(10);
    s.messageVolume = row.Int(11);
    s.fadeInMs = row.Int(12);
    s.volumeCap = row.Int(13);
    NightPlanRecord& plan = night.plan;
    plan.plan = row.Text(14);
    plan.condition = row.Text(15);
    plan.onsetAt = row.Int(16);
    plan.onsetFallback = row.Int(17) != 0;
    plan.alarmAt = row.Int(18);
    plan.practiceEndedAt = row.Int(19);
    plan.secondOnsetAt = row.Int(20);
    plan.secondOnsetFallback = row.Int(21) != 0;
    return night;
}

// Column positions follow the episode SELECT in Nights, the e. columns in order from 0 to 16; the
// two room levels are read as reals.
EpisodeRecord ReadEpisode(const SqliteStatement& row) {
    EpisodeRecord episode;
    episode.id = row.Int(0);
    episode.nightId = row.Int(1);
    episode.label = row.Text(2);
    episode.dueAt = row.Int(3);
    episode.firedAt = row.Int(4);
    episode.chime = row.Text(5);
    episode.message = row.Text(6);
    episode.chimeRepeats = row.Int(7);
    episode.chimeVolume = row.Int(8);
    episode.messageVolume = row.Int(9);
    episode.errors = row.Text(10);
    episode.imAwake = row.Int(11) != 0;
    episode.levelSteps = row.Int(12);
    episode.cueWithheld = row.Int(13) != 0;
    episode.roomCheck = row.Text(14);
    episode.roomLevelBefore = row.Real(15);
    episode.roomLevelDuring = row.Real(16);
    return episode;
}

// An answer stored by some other program version may be out of range; it reads as not answered.
ReportAnswer ToAnswer(int64_t value) {
    // For example, 1 reads as Yes and 2 as No, while 0, 3 or -1 read as NotAnswered.
    return value == 1 ? ReportAnswer::Yes
                      : (value == 2 ? ReportAnswer::No : ReportAnswer::NotAnswered);
}

MorningReport ReadReport(const SqliteStatement& row) {
    MorningReport report;
    report.nightId = row.Int(0);
    report.answeredAt = row.Int(1);
    report.skipped = row.Int(2) != 0;
    report.heardCue = ToAnswer(row.Int(3));
    report.becameLucid = ToAnswer(row.Int(4));
    report.wokeByCue = ToAnswer(row.Int(5));
    report.notes = row.Text(6);
    return report;
}

// sqlite3_changes counts the rows touched by the connection's latest INSERT, UPDATE or DELETE, so
// it must be called right after the UPDATE it checks; an id that matched no row leaves it at 0,
// while a row that already held the new values still counts.
void RequireChange(sqlite3* db) {
    if (sqlite3_changes(db) == 0) {
        throw JournalError("no such night");
    }
}

// Fills the plan columns of a row that already exists, so it never adds a night and does not check
// whether a row matched; callers check, or have just inserted the row. Booleans are bound as 0 or
// 1.
void WritePlan(sqlite3* db, int64_t nightId, const NightPlanRecord& plan) {
    SqliteStatement(db,
                    "UPDATE nights SET plan = ?2, condition = ?3, onset_at = ?4,"
                    " onset_fallback = ?5, alarm_at = ?6, practice_ended_at = ?7,"
                    " second_onset_at = ?8, second_onset_fallback = ?9 WHERE id = ?1")
        .Bind(1, nightId)
        .Bind(2, plan.plan)
        .Bind(3, plan.condition)
        .Bind(4, plan.onsetAt)
        .Bind(5, int64_t{plan.onsetFallback})
        .Bind(6, plan.alarmAt)
        .Bind(7, plan.practiceEndedAt)
        .Bind(8, plan.secondOnsetAt)
        .Bind(9, int64_t{plan.secondOnsetFallback})
        .Run();
}

// Answers kJournalDamaged when quick_check finds anything wrong or SQLite meets a damaged page
// while reading; other failures (a lock, a read error) are no finding.
JournalFileCheck QuickCheck(sqlite3* db) {
    // Raw SQLite calls are used here instead of SqliteStatement, so a failure gives a result code
    // to sort instead of a thrown JournalError.
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    bool sound = true;
    if (result == SQLITE_OK) {
        // quick_check answers a single row "ok" when it finds nothing, or one row for each
        // problem; every row is read, so the final result shows whether the check ran to its end.
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char* line = sqlite3_column_text(statement, 0);
            // A null or any text other than "ok" marks the file damaged, and once sound is false
            // it stays false.
            sound = sound && line != nullptr &&
                    std::strcmp(reinterpret_cast<const char*>(line), "ok") == 0;
        }
    }
    // This also runs when prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    if (result == SQLITE_DONE) {
        return sound ? kJournalSound : kJournalDamaged;
    }
    // The low byte of a result code is its primary code, so an extended corruption code is caught
    // too; a busy or I/O failure gives kJournalNotChecked.
    return (result & 0xff) == SQLITE_CORRUPT ? kJournalDamaged : kJournalNotChecked;
}

}  // namespace

JournalFileCheck CheckJournalFile(const std::string& path) {
    struct stat info {};
    // A path that stat cannot read, like a missing one, or a zero-length file counts as sound,
    // because Open then creates the database or sets it up.
    if (stat(path.c_str(), &info) != 0 || info.st_size == 0) {
        return kJournalSound;
    }
    // Read and write, so that the rollback file of a write cut short is played back before the
    // pages are read; never created here.
    sqlite3* db = nullptr;
    // This stays kJournalNotChecked when the file cannot be opened, for example without read and
    // write permission.
    JournalFileCheck found = kJournalNotChecked;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        found = QuickCheck(db);
    }
    // sqlite3_open_v2 can leave a handle even when it fails, so the handle is closed either way;
    // closing null does nothing.
    sqlite3_close(db);
    return found;
}

void SqliteJournalStore::Open(const std::string& path) {
    // Closing first means a failed open leaves the store closed, not still on the previous
    // journal.
    Close();
    // The dream notes are the sleeper's own: a new journal is readable by its user only (SQLite
    // gives its rollback file the same mode). An empty file is an empty database to SQLite.
    const int created = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0) {
        close(created);
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE an existing file is never replaced; with it, only a missing one
    // is made. A write-protected file opens read-only, and its writes fail one by one.
    const int result =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // A handle that failed to open still carries its message; without a handle, the result
        // code is turned into text.
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close(db);
        throw JournalError(why);
    }
    try {
        // With the default of 0 the busy handler is off, so a locked journal fails at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, static_cast<int>(busyTimeout_.count()));
        // SQLite enforces foreign keys per connection and leaves them off by default, so this is
        // set on every open, outside any transaction.
        Exec(db, "PRAGMA foreign_keys = ON");
        BringSchemaUpToDate(db);
    } catch (const JournalError&) {
        sqlite3_close(db);
        throw;
    }
    db_ = db;
}

void SqliteJournalStore::Close() {
    // sqlite3_close on null does nothing, so Close on a closed store changes nothing.
    sqlite3_close(db_);
    db_ = nullptr;
}

sqlite3* SqliteJournalStore::Db() const {
    // Every store method passes through here, so a call before Open or after Close throws instead
    // of handing null to SQLite.
    if (db_ == nullptr) {
        throw JournalError("the journal is not open");
    }
    return db_;
}

// Inserts the night without its plan and then fills the plan through WritePlan on the new row, in
// one transaction: if either step throws, the transaction's destructor rolls back the insert, so
// no night is left without its plan.
int64_t SqliteJournalStore::AddNight(const NightRecord& night) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    const NightSettings& s = night.settings;
    SqliteStatement insert(
        db,
        "INSERT INTO nights (engaged_at, disengaged_at, im_awake_at, trained,"
        " first_episode_minutes, subsequent_minutes, subsequent_episodes, randomization_percent,"
        " chime_repeats, chime_volume, message_volume, fade_in_ms, volume_cap)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.Bind(1, night.engagedAt)
        .Bind(2, night.disengagedAt)
        .Bind(3, night.imAwakeAt)
        .Bind(4, int64_t{night.trained})
        .Bind(5, s.firstEpisodeMinutes)
        .Bind(6, s.subsequentMinutes)
        .Bind(7, s.subsequentEpisodes)
        .Bind(8, s.randomizationPercent)
        .Bind(9, s.chimeRepeats)
        .Bind(10, s.chimeVolume)
        .Bind(11, s.messageVolume)
        .Bind(12, s.fadeInMs)
        .Bind(13, s.volumeCap)
        .Run();
    const int64_t id = sqlite3_last_insert_rowid(db);
    WritePlan(db, id, night.plan);
    transaction.Commit();
    return id;
}

// An unknown id throws "no such night" before Commit, so nothing is written.
void SqliteJournalStore::UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    WritePlan(db, nightId, plan);
    RequireChange(db);
    transaction.Commit();
}

void SqliteJournalStore::EndNight(int64_t nightId, int64_t disengagedAt) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    SqliteStatement(db, "UPDATE nights SET disengaged_at = ?2 WHERE id = ?1")
        .Bind(1, nightId)
        .Bind(2, disengagedAt)
        .Run();
    RequireChange(db);
    transaction.Commit();
}

// Sets the time on the night and flags that night's latest episode, the one with the highest id,
// in one transaction.
void SqliteJournalStore::MarkImAwake(int64_t nightId, int64_t at) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    SqliteStatement(db, "UPDATE nights SET im_awake_at = ?2 WHERE id = ?1")
        .Bind(1, nightId)
        .Bind(2, at)
        .Run();
    // This is checked before the second UPDATE, which would replace the change count.
    RequireChange(db);
    // For a night without episodes the subquery is NULL, so no episode changes and nothing is
    // thrown.
    SqliteStatement(db,
                    "UPDATE episodes SET im_awake = 1 WHERE id ="
                    " (SELECT MAX(id) FROM episodes WHERE night_id = ?1)")
        .Bind(1, nightId)
        .Run();
    transaction.Commit();
}

// Even a single insert runs in a write transaction, so the write lock is taken before the
// statement and a locked journal fails early.
int64_t SqliteJournalStore::AddEpisode(const EpisodeRecord& episode) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    SqliteStatement(
        db,
        "INSERT INTO episodes (night_id, label, due_at, fired_at, chime, message,"
        " chime_repeats, chime_volume, message_volume, errors, im_awake, level_steps,"
        " cue_withheld, room_check, room_level_before, room_level_during)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)")
        .Bind(1, episode.nightId)
        .Bind(2, episode.label)
        .Bind(3, episode.dueAt)
        .Bind(4, episode.firedAt)
        .Bind(5, episode.chime)
        .Bind(6, episode.message)
        .Bind(7, episode.chimeRepeats)
        .Bind(8, episode.chimeVolume)
        .Bind(9, episode.messageVolume)
        .Bind(10, episode.errors)
        .Bind(11, int64_t{episode.imAwake})
        .Bind(12, episode.levelSteps)
        .Bind(13, int64_t{episode.cueWithheld})
        .Bind(14, episode.roomCheck)
        .Bind(15, episode.roomLevelBefore)
        .Bind(16, episode.roomLevelDuring)
        .Run();
    const int64_t id = sqlite3_last_insert_rowid(db);
    transaction.Commit();
    return id;
}

// With no cue, cue_known is stored as 0 with empty hashes; Trainings reads the hashes only when
// cue_known is nonzero, so a cue whose hashes are empty still comes back as present.
int64_t SqliteJournalStore::AddTraining(const TrainingRecord& training) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    SqliteStatement(db,
                    "INSERT INTO trainings (started_at, ended_at, planned_minutes, rounds_played,"
                    " rounds_confirmed, completed, cue_known, chime_hashes, message_hashes)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .Bind(1, training.startedAt)
        .Bind(2, training.endedAt)
        .Bind(3, training.plannedMinutes)
        .Bind(4, training.roundsPlayed)
        .Bind(5, training.roundsConfirmed)
        .Bind(6, int64_t{training.completed})
        .Bind(7, int64_t{training.cue.has_value()})
        .Bind(8, training.cue ? training.cue->chimes : std::string())
        .Bind(9, training.cue ? training.cue->messages : std::string())
        .Run();
    const int64_t id = sqlite3_last_insert_rowid(db);
    transaction.Commit();
    return id;
}

void SqliteJournalStore::SaveReport(const MorningReport& report) {
    sqlite3* db = Db();
    SqliteTransaction transaction(db);
    // OR REPLACE first deletes any row that would break a uniqueness constraint, so saving again
    // for the same key overwrites the earlier report.
    SqliteStatement(db,
                    "INSERT OR REPLACE INTO reports (night_id, answered_at, skipped, heard_cue,"
                    " became_lucid, woke_by_cue, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(1, report.nightId)
        .Bind(2, report.answeredAt)
        .Bind(3, int64_t{report.skipped})
        .Bind(4, static_cast<int64_t>(report.heardCue))
        .Bind(5, static_cast<int64_t>(report.becameLucid))
        .Bind(6, static_cast<int64_t>(report.wokeByCue))
        .Bind(7, report.notes)
        .Run();
    transaction.Commit();
}

std::vector<JournalNight> SqliteJournalStore::Nights(int64_t from, int64_t to) const {
    sqlite3* db = Db();
    // A plain BEGIN: all three SELECTs see one snapshot, so every episode and report found belongs
    // to a night the first query has already read.
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Read);
    std::vector<JournalNight> nights;
    std::unordered_map<int64_t, size_t> indexById;

    // The range is half open, from <= engaged_at < to, and nights with the same engaged_at come in
    // id order.
    SqliteStatement nightRows(
        db,
        "SELECT id, engaged_at, disengaged_at, im_awake_at, trained, first_episode_minutes,"
        " subsequent_minutes, subsequent_episodes, randomization_percent, chime_repeats,"
        " chime_volume, message_volume, fade_in_ms, volume_cap, plan, condition, onset_at,"
        " onset_fallback, alarm_at, practice_ended_at, second_onset_at, second_onset_fallback"
        " FROM nights WHERE engaged_at >= ?1 AND engaged_at < ?2 ORDER BY engaged_at, id");
    nightRows.Bind(1, from).Bind(2, to);
    while (nightRows.Step()) {
        JournalNight night;
        night.night = ReadNight(nightRows);
        indexById.emplace(night.night.id, nights.size());
        nights.push_back(std::move(night));
    }

    SqliteStatement episodeRows(
        db,
        "SELECT e.id, e.night_id, e.label, e.due_at, e.fired_at, e.chime, e.message,"
        " e.chime_repeats, e.chime_volume, e.message_volume, e.errors, e.im_awake,"
        " e.level_steps, e.cue_withheld, e.room_check, e.room_level_before,"
        " e.room_level_during FROM nights n JOIN episodes e ON e.night_id = n.id"
        " WHERE n.engaged_at >= ?1 AND n.engaged_at < ?2 ORDER BY e.id");
    episodeRows.Bind(1, from).Bind(2, to);
    while (episodeRows.Step()) {
        EpisodeRecord episode = ReadEpisode(episodeRows);
        // at() throws std::out_of_range for an id not in the map; the join over the same range in
        // the same snapshot keeps every night_id among the nights already read.
        nights[indexById.at(episode.nightId)].episodes.push_back(std::move(episode));
    }

    SqliteStatement reportRows(
        db,
        "SELECT r.night_id, r.answered_at, r.skipped, r.heard_cue, r.became_lucid,"
        " r.woke_by_cue, r.notes FROM nights n JOIN reports r ON r.night_id = n.id"
        " WHERE n.engaged_at >= ?1 AND n.engaged_at < ?2");
    reportRows.Bind(1, from).Bind(2, to);
    while (reportRows.Step()) {
        MorningReport report = ReadReport(reportRows);
        // A night without a report keeps the default one.
        nights[indexById.at(report.nightId)].report = std::move(report);
    }
    transaction.Commit();
    return nights;
}

// This is a single query, so it runs without a transaction; the range is half open on started_at.
std::vector<TrainingRecord> SqliteJournalStore::Trainings(int64_t from, int64_t to) const {
    sqlite3* db = Db();
    SqliteStatement rows(db,
                         "SELECT id, started_at, ended_at, planned_minutes, rounds_played,"
                         " rounds_confirmed, completed, cue_known, chime_hashes, message_hashes"
                         " FROM trainings"
                         " WHERE started_at >= ?1 AND started_at < ?2 ORDER BY started_at, id");
    rows.Bind(1, from).Bind(2, to);
    std::vector<TrainingRecord> trainings;
    while (rows.Step()) {
        TrainingRecord training;
        training.id = rows.Int(0);
        training.startedAt = rows.Int(1);
        training.endedAt = rows.Int(2);
        training.plannedMinutes = rows.Int(3);
        training.roundsPlayed = rows.Int(4);
        training.roundsConfirmed = rows.Int(5);
        training.completed = rows.Int(6) != 0;
        // cue stays empty unless cue_known is set, whatever the hash columns hold.
        if (rows.Int(7) != 0) {
            training.cue = CueFingerprint{rows.Text(8), rows.Text(9)};
        }
        trainings.push_back(training);
    }
    return trainings;
}
