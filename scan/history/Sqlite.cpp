#include "scan/history/Sqlite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Every file SQLite opens, opened without waiting: a named pipe or a device in the place of a
// database, its log or its journal would hold the first read for ever, so it is refused. The
// folders it syncs and its source of randomness are what else it opens.
int OpenWithoutWaiting(const char* path, int flags, int mode) {
    const int file = open(path, flags | O_NONBLOCK, static_cast<mode_t>(mode));
    if (file < 0)
        return file;
    struct stat status {};
    const bool fileOrFolder = fstat(file, &status) == 0 &&
                              (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) ||
                               (S_ISCHR(status.st_mode) && !std::strcmp(path, "/dev/urandom")));
    if (!fileOrFolder) {
        close(file);
        errno = ENXIO;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Once, before the first connection; the call is shared by every connection of the process.
void OpenOnlyFiles() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_vfs* vfs = sqlite3_vfs_find("unix"))
            vfs->xSetSystemCall(vfs, "open",
                                reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting));
    });
}

} // namespace

int TSqliteDb::Open(const std::string& path, std::string& error, int flags) {
    Close();
    OpenOnlyFiles();
    const int rc = sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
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
