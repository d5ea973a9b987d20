/*
 * Wraps SQLite's C calls so that each failure throws JournalError with the connection's latest
 * error message. A SqliteStatement is prepared on construction, bound and stepped by the caller,
 * and finalized in its destructor. A SqliteTransaction begins on construction and rolls back in
 * its destructor unless Commit has succeeded.
 */
#include "platform/journal/sqlite_statement.h"

#include "core/journal/journal_store.h"

namespace {

[[noreturn]] void Fail(sqlite3* db) {
    throw JournalError(sqlite3_errmsg(db));
}

}  // namespace

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db);
    }
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        Fail(db);
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
        Fail(db_);
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go before the statement
    // runs; the byte count keeps any embedded NULs.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(db_);
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) {
        Fail(db_);
    }
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    // Any result other than a row or the end, such as SQLITE_BUSY, throws.
    if (result != SQLITE_DONE) {
        Fail(db_);
    }
    return false;
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
    // A NULL column reads as an empty string; the length comes from sqlite3_column_bytes, called
    // after sqlite3_column_text so that it counts the text form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

double SqliteStatement::Real(int column) const {
    return sqlite3_column_double(statement_, column);
}

SqliteTransaction::SqliteTransaction(sqlite3* db, Kind kind) : db_(db) {
    Exec(db, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) {
        // A failed COMMIT may have rolled back already; then this one has nothing to do.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::Commit() {
    // If COMMIT throws, open_ stays true and the destructor issues the rollback.
    Exec(db_, "COMMIT");
    open_ = false;
}
