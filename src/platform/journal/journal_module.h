#pragma once

#include <cstdint>

#include "core/journal/journal_store.h"

// The SQLite journal lives in a module beside the executable, loaded for each call of the journal
// (module_journal_store.h): between calls the program holds none of SQLite.
inline constexpr const char* kJournalModuleFile = "libsomnicue_journal.so";
inline constexpr const char* kJournalModuleEntry = "SomnicueCreateJournalStore";
inline constexpr const char* kJournalCheckEntry = "SomnicueCheckJournal";

// The module's entry point: a new SQLite journal (sqlite_journal_store.h) that waits at most
// `busyTimeoutMs` for a lock, owned by the caller.
using CreateJournalStoreFunction = JournalStore*(int64_t busyTimeoutMs);

// What the module's check of a journal file found (PRAGMA quick_check, which reads every page).
enum JournalFileCheck : int {
    kJournalSound = 0,       // or missing, or empty: the open makes it
    kJournalDamaged = 1,     // a page or the file's structure is damaged
    kJournalNotChecked = 2,  // it could not be read now (locked, unreadable, not a database)
};

// The module's second entry point: checks the journal at `path`, a NUL-terminated path, and
// answers a JournalFileCheck. It never waits for a lock and never changes the file's rows.
using CheckJournalFunction = int(const char* path);
