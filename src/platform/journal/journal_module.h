#pragma once

#include <cstdint>

#include "core/journal/journal_store.h"

// The SQLite journal lives in a module beside the executable, loaded when the journal is first
// opened: a start that writes and reads no journal does not load SQLite.
inline constexpr const char* kJournalModuleFile = "libsomnicue_journal.so";
inline constexpr const char* kJournalModuleEntry = "SomnicueCreateJournalStore";

// The module's entry point: a new SQLite journal (sqlite_journal_store.h) that waits at most
// `busyTimeoutMs` for a lock, owned by the caller.
using CreateJournalStoreFunction = JournalStore*(int64_t busyTimeoutMs);
