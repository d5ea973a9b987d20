// The loadable journal module: the SQLite journal behind one C entry point.
#include <chrono>

#include "platform/journal/journal_module.h"
#include "platform/journal/sqlite_journal_store.h"

extern "C" __attribute__((visibility("default"))) JournalStore* SomnicueCreateJournalStore(
    int64_t busyTimeoutMs) {
    return new SqliteJournalStore(std::chrono::milliseconds(busyTimeoutMs));
}

extern "C" __attribute__((visibility("default"))) int SomnicueCheckJournal(const char* path) {
    return CheckJournalFile(path);
}
