#pragma once

#include <cstdint>

#include "core/journal/journal_store.h"

// The SQLite journal lives in a module beside the executable, loaded for each call of the journal
// (module_journal_store.h): between calls the program holds none of SQLite.
inline constexpr const char* kJournalModuleFile = "libsomnicue_journal.so";
inline constexpr const char* kJournalModuleEntry = "SomnicueCreateJournalStore";

// The module's entry point: a new SQLite journal (sqlite_journal_store.h) that waits at most
// `busyTimeoutMs` for a lock, owned by the caller.
using CreateJournalStoreFunction = JournalStore*(int64_t busyTimeoutMs);
