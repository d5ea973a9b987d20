#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Thin owners of SQLite's C handles for the journal. Every failure throws JournalError with
// SQLite's own words ("database is locked", "file is not a database", ...). Values reach SQL only
// through bound parameters; Exec runs the program's own constant SQL only.

// Runs constant SQL (schema, pragmas, BEGIN/COMMIT); never text built from values.
void Exec(sqlite3* db, const char* sql);

// One prepared statement, finalized when it goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as in SQL's ?1, ?2, ...
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, const std::string& text);
    SqliteStatement& Bind(int index, double value);
    // Answers true while there is a row to read.
    bool Step();
    // Steps to the end; for statements without rows.
    void Run();
    // Columns count from 0.
    int64_t Int(int column) const;
    std::string Text(int column) const;
    double Real(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A transaction, rolled back unless committed. A write takes the write lock at once (BEGIN
// IMMEDIATE), so a locked journal fails before any work; a read sees one state of the journal
// across its queries.
class SqliteTransaction {
public:
    enum class Kind { Read, Write };
    explicit SqliteTransaction(sqlite3* db, Kind kind = Kind::Write);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    sqlite3* db_;
    bool open_ = true;
};
