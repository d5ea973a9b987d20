/*
 * Open clears open_ first, so a failed reopen makes every later call throw with the new reason
 * instead of reaching the store.
 */
#include "core/journal/guarded_journal.h"

void GuardedJournal::Open(const std::string& path) {
    open_ = false;
    if (store_ == nullptr) {
        throw JournalError(why_);
    }
    try {
        store_->Open(path);
    } catch (const JournalError& error) {
        why_ = error.what();
        throw;
    }
    open_ = true;
}

JournalStore& GuardedJournal::Store() const {
    if (!open_) {
        throw JournalError("The journal is not open: " + why_);
    }
    return *store_;
}
