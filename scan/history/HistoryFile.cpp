#include "scan/history/HistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>

namespace {

// "LMVX": tells our file from another program's SQLite database.
constexpr std::int64_t ApplicationId = 0x4c4d5658;
constexpr std::int64_t SchemaVersion = 4;
// Another instance's write takes milliseconds; waiting this long loses nothing to it.
constexpr int BusyTimeoutMs = 10000;

// Every run reads and writes the networks and each address's summary; a run's own row only
// says which addresses it found in use, in 32 bytes, so a year of runs stays a few megabytes.
const char* const Schema = R"(
CREATE TABLE networks(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,
                      run_count INTEGER NOT NULL DEFAULT 0, last_run INTEGER, last_time INTEGER);
CREATE TABLE runs(id INTEGER PRIMARY KEY, network INTEGER NOT NULL REFERENCES networks(id),
                  time INTEGER NOT NULL, in_use BLOB NOT NULL DEFAULT x'', cache_only BLOB);
CREATE INDEX runs_by_time ON runs(time);
CREATE TABLE macs(network INTEGER NOT NULL, host INTEGER NOT NULL, mac TEXT NOT NULL,
                  first INTEGER NOT NULL, last INTEGER NOT NULL, last_run INTEGER,
                  PRIMARY KEY(network, host, mac)) WITHOUT ROWID;
CREATE TABLE names(network INTEGER NOT NULL, host INTEGER NOT NULL, name BLOB NOT NULL,
                   source TEXT NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL,
                   PRIMARY KEY(network, host, name, source)) WITHOUT ROWID;
PRAGMA application_id = 1280136792;
)";
static_assert(ApplicationId == 1280136792);

// The last time each address was seen in use, in every version from 3 on.
const char* const HostsTable = R"(
CREATE TABLE hosts(network INTEGER NOT NULL, host INTEGER NOT NULL, seen INTEGER NOT NULL,
                   PRIMARY KEY(network, host)) WITHOUT ROWID;
)";

// Version 4 folds an address's MACs beyond its latest few into a count and their times.
const char* const FoldedMacs = R"(
ALTER TABLE hosts ADD COLUMN folded INTEGER NOT NULL DEFAULT 0;
ALTER TABLE hosts ADD COLUMN folded_first INTEGER;
ALTER TABLE hosts ADD COLUMN folded_last INTEGER;
)";

const char* const CurrentVersion = "PRAGMA user_version = 4";

// Tables added without a new version: every writer makes them when they are missing, and a
// reader takes a missing one as empty, so a file of any version 4 opens everywhere.
const char* const AdditiveTables = R"(
CREATE TABLE IF NOT EXISTS ipv6_addresses(mac TEXT NOT NULL, address TEXT NOT NULL,
                                          first INTEGER NOT NULL, last INTEGER NOT NULL,
                                          PRIMARY KEY(mac, address)) WITHOUT ROWID;
)";

// Version 1 kept no run per MAC: a MAC's run is taken as the last one of its time.
const char* const FromVersion1 = R"(
ALTER TABLE macs ADD COLUMN last_run INTEGER;
UPDATE macs SET last_run = (SELECT max(id) FROM runs WHERE runs.network = macs.network
                            AND runs.time = macs.last);
)";

// Version 2 kept a row per address of every run and counted them on every recall.
const char* const FromVersion2 = R"(
ALTER TABLE networks ADD COLUMN run_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE networks ADD COLUMN last_run INTEGER;
ALTER TABLE networks ADD COLUMN last_time INTEGER;
ALTER TABLE runs ADD COLUMN in_use BLOB NOT NULL DEFAULT x'';
ALTER TABLE runs ADD COLUMN cache_only BLOB;
)";
const char* const FoldVersion2 = R"(
INSERT INTO hosts(network, host, seen)
    SELECT runs.network, run_hosts.host, max(runs.time) FROM run_hosts
    JOIN runs ON runs.id = run_hosts.run GROUP BY runs.network, run_hosts.host;
UPDATE networks SET
    run_count = (SELECT count(*) FROM runs WHERE runs.network = networks.id),
    last_run = (SELECT id FROM runs WHERE runs.network = networks.id
                ORDER BY time DESC, id DESC LIMIT 1),
    last_time = (SELECT max(time) FROM runs WHERE runs.network = networks.id);
)";
const char* const DropVersion2 = R"(
DROP TABLE run_hosts;
DROP INDEX runs_by_network;
CREATE INDEX runs_by_time ON runs(time);
)";

// What every run reads: checked on every open, in time that grows with the addresses, not the
// runs. A run's own row is read only when it is dropped, and SQLite reports damage there.
constexpr const char* SummaryChecks[] = {"PRAGMA quick_check(networks)",
                                         "PRAGMA quick_check(hosts)", "PRAGMA quick_check(macs)",
                                         "PRAGMA quick_check(names)"};

enum class TFileCheck { Ours, Older, Empty, Damaged, Foreign, Failed };
enum class TAccess { Write, Read };

std::optional<std::int64_t> PragmaValue(const TSqliteDb& db, const char* sql, int& rc) {
    TSqliteStatement query(db, sql);
    rc = query.Step();
    if (rc != SQLITE_ROW)
        return std::nullopt;
    rc = SQLITE_OK;
    return query.Int(0);
}

// Ours when the check pragma finds nothing wrong.
TFileCheck RunCheck(const TSqliteDb& db, const char* sql, std::string& reason) {
    TSqliteStatement check(db, sql);
    const int rc = check.Step();
    if (rc == SQLITE_ROW && check.Text(0) == "ok")
        return TFileCheck::Ours;
    reason = rc == SQLITE_ROW ? check.Text(0) : db.Message();
    return IsDamage(rc) || rc == SQLITE_ROW ? TFileCheck::Damaged : TFileCheck::Failed;
}

TFileCheck CheckFile(const TSqliteDb& db, std::string& reason) {
    int rc = SQLITE_OK;
    const auto id = PragmaValue(db, "PRAGMA application_id", rc);
    const auto tables = id ? PragmaValue(db, "SELECT count(*) FROM sqlite_master", rc) : id;
    if (!tables) {
        reason = db.Message();
        return IsDamage(rc) ? TFileCheck::Damaged : TFileCheck::Failed;
    }
    if (*id == 0 && *tables == 0)
        return TFileCheck::Empty;
    const auto version = PragmaValue(db, "PRAGMA user_version", rc);
    if (*id != ApplicationId || !version || *version < 1 || *version > SchemaVersion) {
        reason = "not a Lumvex history of this version";
        return TFileCheck::Foreign;
    }
    if (*version < SchemaVersion) {
        // Bringing it up to date reads all of it anyway, once.
        const TFileCheck whole = RunCheck(db, "PRAGMA quick_check", reason);
        return whole == TFileCheck::Ours ? TFileCheck::Older : whole;
    }
    for (const char* check : SummaryChecks)
        if (const TFileCheck part = RunCheck(db, check, reason); part != TFileCheck::Ours)
            return part;
    return TFileCheck::Ours;
}

// Version 2 kept a run's addresses as rows; version 3 keeps them in the run's own row.
bool FoldRunHosts(TSqliteDb& db, std::string& error) {
    TSqliteStatement rows(db, "SELECT run, host FROM run_hosts ORDER BY run");
    TSqliteStatement store(db, "UPDATE runs SET in_use = ?2 WHERE id = ?1");
    std::int64_t run = -1;
    THostBits bits;
    const auto flush = [&] {
        store.Reset();
        return run < 0 || store.Bind(1, run).BindBlob(2, bits.Blob()).Step() == SQLITE_DONE;
    };
    int rc = SQLITE_OK;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        if (rows.Int(0) != run) {
            if (!flush())
                break;
            run = rows.Int(0);
            bits = THostBits();
        }
        bits.Set(static_cast<int>(rows.Int(1)));
    }
    if (rc != SQLITE_DONE || !flush()) {
        error = db.Message();
        return false;
    }
    return true;
}

bool Migrate(TSqliteDb& db, std::string& error) {
    // Another instance may have done it while this one waited for the write lock.
    int rc = SQLITE_OK;
    const auto tables = PragmaValue(db, "SELECT count(*) FROM sqlite_master", rc);
    const auto version = tables ? PragmaValue(db, "PRAGMA user_version", rc) : tables;
    if (!version) {
        error = db.Message();
        return false;
    }
    if (*version == SchemaVersion)
        return true;
    const bool upToVersion3 =
        *tables == 0
            ? db.Exec(Schema, error) == SQLITE_OK && db.Exec(HostsTable, error) == SQLITE_OK
        : *version == 3 ? true
                        : (*version != 1 || db.Exec(FromVersion1, error) == SQLITE_OK) &&
                              db.Exec(FromVersion2, error) == SQLITE_OK &&
                              db.Exec(HostsTable, error) == SQLITE_OK &&
                              db.Exec(FoldVersion2, error) == SQLITE_OK &&
                              FoldRunHosts(db, error) && db.Exec(DropVersion2, error) == SQLITE_OK;
    return upToVersion3 && db.Exec(FoldedMacs, error) == SQLITE_OK &&
           db.Exec(CurrentVersion, error) == SQLITE_OK;
}

// Creates the tables of a new file or brings an older one up to this version.
TFileCheck SetUpSchema(TSqliteDb& db, std::string& error) {
    TSqliteTransaction transaction(db);
    if (transaction.Begin(error) && Migrate(db, error) && transaction.Commit(error))
        return TFileCheck::Ours;
    return IsDamage(sqlite3_errcode(db.Get())) ? TFileCheck::Damaged : TFileCheck::Failed;
}

// A file that cannot be written but must be brought up to date is, in memory.
bool CopyToMemory(TSqliteDb& db, std::string& error) {
    TSqliteDb memory;
    if (memory.Open(":memory:", error) != SQLITE_OK)
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(memory.Get(), "main", db.Get(), "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = memory.Message();
        return false;
    }
    db = std::move(memory);
    return true;
}

std::optional<off_t> SizeOf(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_size;
}

// Read without locks or the shared index, which a folder that cannot be written cannot hold.
// Only where the log holds nothing: then the file alone is the whole history.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // "file://" would begin an authority.
        if (c == '%' || c == '?' || c == '#' || (i == 1 && c == '/' && path[0] == '/')) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro&immutable=1";
}

// SQLite, told not to follow links, refuses one anywhere in the name, also among the folders
// above (a home or state folder kept elsewhere). Only the history's own names must not be
// links (OddAmong), so SQLite is given the name with its folders resolved.
std::string WithFolderResolved(const std::string& path) {
    const std::filesystem::path name(path);
    std::error_code failed;
    const auto folder = std::filesystem::canonical(
        name.has_parent_path() ? name.parent_path() : std::filesystem::path("."), failed);
    return failed ? path : (folder / name.filename()).string();
}

// The file and its log, copied into a private folder that goes with this object. SQLite reads a
// log only through the index beside it, which it writes; a copy keeps that out of the folder.
class TPrivateCopy {
public:
    TPrivateCopy() = default;
    TPrivateCopy(const TPrivateCopy&) = delete;
    TPrivateCopy& operator=(const TPrivateCopy&) = delete;
    ~TPrivateCopy() {
        std::error_code ignored;
        if (!FDir.empty())
            std::filesystem::remove_all(FDir, ignored);
    }

    // The copy's name; empty, with the reason, when it could not be made.
    std::string Make(const std::string& path, std::string& reason) {
        std::error_code failed;
        std::string dir = (std::filesystem::temp_directory_path(failed) / "lumvex-XXXXXX").string();
        if (failed || !mkdtemp(dir.data())) {
            reason = "no private folder to read the log in";
            return {};
        }
        FDir = dir;
        const std::string copy = dir + "/history.sqlite3";
        for (const char* suffix : {"", "-wal"}) {
            if (!std::filesystem::copy_file(path + suffix, copy + suffix, failed)) {
                reason = "cannot copy " + path + suffix + ": " + failed.message();
                return {};
            }
        }
        return copy;
    }

private:
    std::string FDir;
};

// Opens the file as access allows and brings it up to this version: in the file when it can
// be written, in a copy in memory when it cannot. Reading writes nothing beside the file.
TFileCheck OpenAs(TSqliteDb& db, const std::string& path, TAccess access, std::string& reason) {
    const bool write = access == TAccess::Write;
    TPrivateCopy copy;
    std::string source = path;
    const bool logged = !write && SizeOf(path + "-wal").value_or(0) > 0;
    if (logged && (source = copy.Make(path, reason)).empty())
        return TFileCheck::Failed;
    const bool immutable = !write && !logged;
    const int flags = (write || logged ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      (write ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOFOLLOW |
                      (immutable ? SQLITE_OPEN_URI : 0);
    const std::string resolved = WithFolderResolved(source);
    if (db.Open(immutable ? ImmutableUri(resolved) : resolved, reason, flags) != SQLITE_OK)
        return TFileCheck::Failed;
    sqlite3_busy_timeout(db.Get(), BusyTimeoutMs);
    const TFileCheck check = CheckFile(db, reason);
    if (check != TFileCheck::Ours && check != TFileCheck::Older && check != TFileCheck::Empty)
        return check;
    if (write && sqlite3_db_readonly(db.Get(), "main") == 1) {
        reason = "the file is read-only";
        return TFileCheck::Failed;
    }
    // The log lets readers go on while another instance writes.
    if (write && db.Exec("PRAGMA journal_mode=WAL", reason) != SQLITE_OK)
        return TFileCheck::Failed;
    // The additive tables, once the file is of this version.
    const auto withAdditive = [&](TFileCheck result) {
        return result == TFileCheck::Ours && write && db.Exec(AdditiveTables, reason) != SQLITE_OK
                   ? TFileCheck::Failed
                   : result;
    };
    if (check == TFileCheck::Ours && !logged)
        return withAdditive(check);
    // What is read lives on in memory; the private copy goes with this function.
    if (!write && !CopyToMemory(db, reason))
        return TFileCheck::Failed;
    if (check == TFileCheck::Ours)
        return check;
    const TFileCheck setUp = SetUpSchema(db, reason);
    // The rows of an older version's runs took most of its file; failing to shrink loses nothing.
    if (setUp == TFileCheck::Ours && write && check == TFileCheck::Older) {
        std::string ignored;
        db.Exec("VACUUM", ignored);
    }
    return withAdditive(setUp);
}

// One of the file's names that SQLite must not open, and what it is.
struct TOddName {
    std::string Reason;
    bool Link = false;
};

const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "a device";
}

// The first of the file's names that is a symbolic link, which SQLite would write through, or
// anything else but a regular file: a named pipe would hold its first read for ever.
std::optional<TOddName> OddAmong(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        const std::string name = path + suffix;
        struct stat status {};
        if (lstat(name.c_str(), &status) != 0 || S_ISREG(status.st_mode))
            continue;
        if (S_ISLNK(status.st_mode))
            return TOddName{name + " is a symbolic link", true};
        return TOddName{name + " is " + KindOfFile(status.st_mode), false};
    }
    return std::nullopt;
}

// Why this user may not write the history: the file's own mode, or that of the nearest folder
// on its way that exists. None where nothing forbids it; a full disk shows only in a write.
struct TWriteRefusal {
    std::string Folder; // empty: the file itself
    std::string Why;

    // Why a write failed, after the history's name.
    std::string Part() const { return Folder.empty() ? Why : Why + " in " + Folder; }
    // Why nothing could be opened.
    std::string Sentence(const std::string& path) const {
        return "cannot write the history " + (Folder.empty() ? path : "in " + Folder) + ": " + Why;
    }
};

// In the same words under every locale.
std::string ErrorText(int error) {
    if (error == EACCES || error == EPERM)
        return "permission denied";
    if (error == EROFS)
        return "read-only file system";
    return std::strerror(error);
}

std::optional<TWriteRefusal> WriteRefusal(const std::string& path) {
    struct stat status {};
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    while (folder.has_relative_path() && lstat(folder.c_str(), &status) != 0)
        folder = folder.parent_path();
    const std::string name = folder.empty() ? "." : folder.string();
    if (faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS))
        return TWriteRefusal{name, ErrorText(errno)};
    if (lstat(path.c_str(), &status) == 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS))
        return TWriteRefusal{{}, ErrorText(errno)};
    return std::nullopt;
}

std::optional<ino_t> InodeOf(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_ino;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves the file and its log and journal aside under one new name; they are kept for the
// user. A missing file is no failure when one of the others moved.
std::string SetAside(const std::string& path, const char* kind) {
    const std::string aside = path + "." + kind + "-" + Stamp();
    bool moved = false;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        std::error_code failed;
        std::filesystem::rename(path + suffix, aside + suffix, failed);
        moved = moved || !failed;
        if (failed && suffix[0] == '\0' && failed != std::errc::no_such_file_or_directory)
            return {};
    }
    std::error_code ignored;
    std::filesystem::remove(path + "-shm", ignored); // only an index into the moved log
    return moved ? aside : std::string();
}

// The MACs and names of a user's network are the user's: the folders made on the way to the
// history are 0700 and the file 0600 (SQLite gives its log and index the file's mode), whatever
// the umask. Nothing that exists already changes.
void CreatePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        mkdir(made.c_str(), 0700);
    }
}

void CreatePrivateFile(const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0)
        close(file);
}

} // namespace

bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

TResult<THistoryFile> OpenHistoryFile(const std::string& path) {
    THistoryFile file;
    std::string error;
    // A failure after a file was set aside says so too.
    const auto failed = [&]() -> TResult<THistoryFile> {
        return Error(file.Warning.empty() ? error : error + "; " + file.Warning);
    };
    CreatePrivateFolders(std::filesystem::path(path).parent_path());
    std::string reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        reason.clear();
        const char* kind = "link";       // in the name it is kept under
        const char* is = "not followed"; // what the warning says of it
        const auto inode = InodeOf(path);
        const auto odd = OddAmong(path);
        TSqliteDb db;
        if (odd) {
            reason = odd->Reason;
            if (!odd->Link)
                kind = "special", is = "unusable";
        } else {
            const auto refusal = WriteRefusal(path);
            TFileCheck check = TFileCheck::Failed;
            if (refusal) {
                reason = refusal->Part();
            } else {
                CreatePrivateFile(path);
                check = OpenAs(db, path, TAccess::Write, reason);
            }
            if (check == TFileCheck::Failed) {
                // Reading needs no room and no write permission; what cannot be written is
                // not set aside either.
                file.ReadOnly = reason;
                check = OpenAs(db, path, TAccess::Read, reason);
                if (check == TFileCheck::Failed)
                    error = refusal ? refusal->Sentence(path) : file.ReadOnly;
                else if (check != TFileCheck::Ours)
                    error = "history " + path + " cannot be read (" + reason +
                            ") nor written: " + file.ReadOnly;
                if (check != TFileCheck::Ours)
                    return failed();
            }
            if (check == TFileCheck::Ours) {
                file.Db = std::move(db);
                file.Inode = InodeOf(path); // the file exists now, made by this open or not
                return file;
            }
            kind = is = check == TFileCheck::Damaged ? "damaged" : "foreign";
        }
        db.Close();
        // Only the file that was looked at: another instance may have replaced it already. A
        // link or a file that is none is moved whatever it is now.
        const bool looked = odd || InodeOf(path) == inode;
        file.Aside = looked ? SetAside(path, kind) : "";
        if (!file.Aside.empty())
            file.Warning = "history " + path + " is " + is + " (" + reason + "); kept as " +
                           file.Aside + ", starting a new one";
    }
    error = "history " + path + " cannot be set aside (" + reason + ")";
    return failed();
}

std::optional<std::string> ConfirmDamage(const TSqliteDb& db) {
    TSqliteStatement check(db, "PRAGMA integrity_check(1)");
    const int rc = check.Step();
    if (rc == SQLITE_ROW && check.Text(0) == "ok")
        return std::nullopt;
    if (rc == SQLITE_ROW)
        return check.Text(0);
    if (IsDamage(rc))
        return db.Message();
    return std::nullopt;
}

std::string SetAsideDamaged(const std::string& path, const std::optional<ino_t>& inode) {
    return InodeOf(path) == inode ? SetAside(path, "damaged") : std::string();
}

THostBits::THostBits(std::string_view blob) {
    for (std::size_t i = 0; i < blob.size() && i < FBytes.size(); ++i)
        FBytes[i] = blob[i];
}

void THostBits::Set(int hostNo) {
    if (hostNo >= 0 && hostNo < static_cast<int>(FBytes.size()) * 8)
        FBytes[hostNo / 8] = static_cast<char>(FBytes[hostNo / 8] | 1 << hostNo % 8);
}

bool THostBits::Has(int hostNo) const {
    return hostNo >= 0 && hostNo < static_cast<int>(FBytes.size()) * 8 &&
           (FBytes[hostNo / 8] >> hostNo % 8 & 1);
}

bool THostBits::Empty() const {
    for (const char byte : FBytes)
        if (byte)
            return false;
    return true;
}

std::string_view THostBits::Blob() const {
    return {FBytes.data(), FBytes.size()};
}
