#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Owns one SQLite connection; closed on every path.
class TSqliteDb {
public:
    TSqliteDb() = default;
    ~TSqliteDb() { Close(); }
    TSqliteDb(TSqliteDb&& other) noexcept : FDb(std::exchange(other.FDb, nullptr)) {}
    TSqliteDb& operator=(TSqliteDb&& other) noexcept {
        if (this != &other) {
            Close();
            FDb = std::exchange(other.FDb, nullptr);
        }
        return *this;
    }
    TSqliteDb(const TSqliteDb&) = delete;
    TSqliteDb& operator=(const TSqliteDb&) = delete;

    // SQLITE_OK, or the code with the reason in error.
    int Open(const std::string& path, std::string& error,
             int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    void Close();
    sqlite3* Get() const { return FDb; }
    // Statements without parameters or results (pragmas, schema, transaction control).
    int Exec(const char* sql, std::string& error);
    std::string Message() const { return FDb ? sqlite3_errmsg(FDb) : "no database"; }

private:
    sqlite3* FDb = nullptr;
};

// One prepared statement; values only ever reach SQL through its bound parameters.
class TSqliteStatement {
public:
    TSqliteStatement(const TSqliteDb& db, const char* sql);
    ~TSqliteStatement() { sqlite3_finalize(FStmt); }
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    bool Prepared() const { return FStmt != nullptr; }
    int PrepareCode() const { return FPrepareCode; }
    // Parameters count from 1.
    TSqliteStatement& Bind(int index, std::int64_t value);
    TSqliteStatement& Bind(int index, std::string_view text);
    TSqliteStatement& BindBlob(int index, std::string_view bytes);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }
    std::string Text(int column) const;

private:
    sqlite3_stmt* FStmt = nullptr;
    int FPrepareCode = SQLITE_OK;
};

// One transaction that rolls back on every path that does not commit.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDb& db) : FDb(db) {}
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;

    // BEGIN IMMEDIATE: the write lock now, so that no other writer comes in between.
    bool Begin(std::string& error);
    bool Commit(std::string& error);

private:
    TSqliteDb& FDb;
    bool FOpen = false;
};
