/*
 * Runs SQL over one SQLite connection, with prepared statements and explicit transactions. Open
 * and Exec return SQLite's code and, on failure, copy the connection's message into the caller's
 * string. A statement that fails to prepare keeps its code and Step returns it, so a caller may
 * check there alone.
 */
#include "scan/history/Sqlite.h"

int TSqliteDb::Open(const std::string& path, std::string& error, int flags) {
    Close();
    const int rc = sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle that holds the reason, so the message is
        // read before Close releases it.
        error = Message();
        Close();
    }
    return rc;
}

void TSqliteDb::Close() {
    sqlite3_close(FDb); // all statements are finalised by their owners first
    FDb = nullptr;
}

int TSqliteDb::Exec(const char* sql, std::string& error) {
    const int rc = sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        error = Message();
    return rc;
}

TSqliteStatement::TSqliteStatement(const TSqliteDb& db, const char* sql) {
    FPrepareCode = sqlite3_prepare_v2(db.Get(), sql, -1, &FStmt, nullptr);
    if (FPrepareCode != SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
    }
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(FStmt, index, value);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // before Step.
    sqlite3_bind_text(FStmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(FStmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int TSqliteStatement::Step() {
    return FStmt ? sqlite3_step(FStmt) : FPrepareCode;
}

void TSqliteStatement::Reset() {
    sqlite3_reset(FStmt);
    // sqlite3_reset alone would keep the old values bound for the next run.
    sqlite3_clear_bindings(FStmt);
}

std::string TSqliteStatement::Text(int column) const {
    // The pointer is fetched before the length, the order SQLite advises; NULL and zero-length
    // values give a null pointer, hence an empty string.
    const void* bytes = sqlite3_column_blob(FStmt, column);
    const int length = sqlite3_column_bytes(FStmt, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length))
                 : std::string();
}

TSqliteTransaction::~TSqliteTransaction() {
    if (FOpen) {
        std::string ignored;
        FDb.Exec("ROLLBACK", ignored);
    }
}

bool TSqliteTransaction::Begin(std::string& error) {
    FOpen = FDb.Exec("BEGIN IMMEDIATE", error) == SQLITE_OK;
    return FOpen;
}

bool TSqliteTransaction::Commit(std::string& error) {
    if (FDb.Exec("COMMIT", error) != SQLITE_OK)
        return false;
    // Cleared only after COMMIT succeeds, so the destructor still rolls back a failed one.
    FOpen = false;
    return true;
}
