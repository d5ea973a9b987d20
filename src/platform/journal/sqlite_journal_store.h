#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/journal/journal_store.h"
#include "platform/journal/journal_module.h"

// The dream journal in an SQLite file (Journal.sqlite in the configuration folder).
//
// - The schema is versioned and migrated on open (journal_schema.h).
// - Every write is one IMMEDIATE transaction, with values bound as parameters.
// - Rollback journal, SQLite's default, with full syncs: the program writes a few rows a night
//   from one thread, so write-ahead logging would gain nothing, and it needs a shared-memory file
//   beside the journal that a read-only folder cannot give. A crash mid-write leaves the previous
//   state, restored from the rollback file at the next open.
// - A journal locked by another program (another copy, the sqlite3 shell) fails at once with
//   "database is locked" unless a busy timeout is given: the windows' connection runs on the
//   window's thread, which must not wait on a lock. The night writes through a connection of its
//   own on a thread of its own, which may wait a little, and keeps what it could not write.
// - A file that cannot be opened or read (corrupt, newer, unreadable) is reported and left as it
//   is: it is never deleted, truncated or created afresh. Finding a damaged file before it is used
//   is CheckJournalFile's, below; the program moves such a file aside (module_journal_store.h).
// - A new journal is made readable and writable by its user only: it holds the dream notes.
class SqliteJournalStore : public JournalStore {
public:
    static constexpr std::chrono::milliseconds kBusyTimeout{0};

    explicit SqliteJournalStore(std::chrono::milliseconds busyTimeout = kBusyTimeout)
        : busyTimeout_(busyTimeout) {}
    ~SqliteJournalStore() override { Close(); }
    SqliteJournalStore(const SqliteJournalStore&) = delete;
    SqliteJournalStore& operator=(const SqliteJournalStore&) = delete;

    // Opening again closes the journal opened before.
    void Open(const std::string& path) override;
    void Close();

    int64_t AddNight(const NightRecord& night) override;
    void UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) override;
    void EndNight(int64_t nightId, int64_t disengagedAt) override;
    void MarkImAwake(int64_t nightId, int64_t at) override;
    int64_t AddEpisode(const EpisodeRecord& episode) override;
    int64_t AddTraining(const TrainingRecord& training) override;
    void SaveReport(const MorningReport& report) override;

    // One query per table for the whole span, in one read transaction.
    std::vector<JournalNight> Nights(int64_t from, int64_t to) const override;
    std::vector<TrainingRecord> Trainings(int64_t from, int64_t to) const override;

private:
    sqlite3* Db() const;

    std::chrono::milliseconds busyTimeout_;
    sqlite3* db_ = nullptr;
};

// Reads the whole journal at `path` through PRAGMA quick_check (its pages and their structure,
// linear in the file's size, without comparing indexes with their tables), with no wait for a
// lock. A missing or empty file is sound: the open makes it.
JournalFileCheck CheckJournalFile(const std::string& path);
