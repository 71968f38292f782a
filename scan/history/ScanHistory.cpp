#include "scan/history/ScanHistory.h"

#include "platform/net/MacText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// "LMVX": tells our file from another program's SQLite database.
constexpr std::int64_t ApplicationId = 0x4c4d5658;
constexpr std::int64_t SchemaVersion = 2;
// Another instance's write takes milliseconds; waiting this long loses nothing to it.
constexpr int BusyTimeoutMs = 10000;

const char* const Schema = R"(
CREATE TABLE networks(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);
CREATE TABLE runs(id INTEGER PRIMARY KEY, network INTEGER NOT NULL REFERENCES networks(id),
                  time INTEGER NOT NULL);
CREATE INDEX runs_by_network ON runs(network, time);
CREATE TABLE run_hosts(run INTEGER NOT NULL REFERENCES runs(id), host INTEGER NOT NULL,
                       PRIMARY KEY(run, host)) WITHOUT ROWID;
CREATE TABLE macs(network INTEGER NOT NULL, host INTEGER NOT NULL, mac TEXT NOT NULL,
                  first INTEGER NOT NULL, last INTEGER NOT NULL, last_run INTEGER,
                  PRIMARY KEY(network, host, mac)) WITHOUT ROWID;
CREATE TABLE names(network INTEGER NOT NULL, host INTEGER NOT NULL, name BLOB NOT NULL,
                   source TEXT NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL,
                   PRIMARY KEY(network, host, name, source)) WITHOUT ROWID;
PRAGMA application_id = 1280136792;
PRAGMA user_version = 2;
)";
static_assert(ApplicationId == 1280136792);

// Version 1 kept no run per MAC: a MAC's run is taken as the last one of its time.
const char* const FromVersion1 = R"(
ALTER TABLE macs ADD COLUMN last_run INTEGER;
UPDATE macs SET last_run = (SELECT max(id) FROM runs WHERE runs.network = macs.network
                            AND runs.time = macs.last);
PRAGMA user_version = 2;
)";

enum class TFileCheck { Ours, Older, Empty, Damaged, Foreign, Failed };

std::optional<std::int64_t> PragmaValue(const TSqliteDb& db, const char* sql, int& rc) {
    TSqliteStatement query(db, sql);
    rc = query.Step();
    if (rc != SQLITE_ROW)
        return std::nullopt;
    rc = SQLITE_OK;
    return query.Int(0);
}

bool IsDamage(int rc) {
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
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
    TSqliteStatement check(db, "PRAGMA quick_check");
    rc = check.Step();
    if (rc == SQLITE_ROW && check.Text(0) == "ok")
        return version == SchemaVersion ? TFileCheck::Ours : TFileCheck::Older;
    reason = rc == SQLITE_ROW ? check.Text(0) : db.Message();
    return IsDamage(rc) || rc == SQLITE_ROW ? TFileCheck::Damaged : TFileCheck::Failed;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves the file and its journal aside under one new name; the file is kept for the user.
std::string SetAside(const std::string& path, const char* kind) {
    const std::string aside = path + "." + kind + "-" + Stamp();
    std::error_code failed;
    std::filesystem::rename(path, aside, failed);
    if (failed)
        return {};
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ignored;
        std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove(path + "-shm", ignored); // only an index into the moved log
    return aside;
}

std::optional<ino_t> InodeOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_ino;
}

int Step(TSqliteStatement& statement, std::string& error, const TSqliteDb& db) {
    const int rc = statement.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        error = db.Message();
    return rc;
}

// Rolls back on every path that does not commit.
class TTransaction {
public:
    explicit TTransaction(TSqliteDb& db) : FDb(db) {}
    ~TTransaction() {
        if (FOpen) {
            std::string ignored;
            FDb.Exec("ROLLBACK", ignored);
        }
    }
    bool Begin(std::string& error) {
        FOpen = FDb.Exec("BEGIN IMMEDIATE", error) == SQLITE_OK;
        return FOpen;
    }
    bool Commit(std::string& error) {
        if (FDb.Exec("COMMIT", error) != SQLITE_OK)
            return false;
        FOpen = false;
        return true;
    }

private:
    TSqliteDb& FDb;
    bool FOpen = false;
};

// Creates the tables of a new file or brings an older one up to this version.
bool SetUpSchema(TSqliteDb& db, std::string& error) {
    TTransaction transaction(db);
    if (!transaction.Begin(error))
        return false;
    // Another instance may have done it while this one waited for the write lock.
    int rc = SQLITE_OK;
    const auto tables = PragmaValue(db, "SELECT count(*) FROM sqlite_master", rc);
    const auto version = tables ? PragmaValue(db, "PRAGMA user_version", rc) : tables;
    if (!version) {
        error = db.Message();
        return false;
    }
    const char* step = *tables == 0 ? Schema : *version == 1 ? FromVersion1 : nullptr;
    if (step && db.Exec(step, error) != SQLITE_OK)
        return false;
    return transaction.Commit(error);
}

} // namespace

TResult<THistoryOpened> TScanHistory::Open(const std::string& path) {
    THistoryOpened result;
    std::string error;
    // A failure after a file was set aside says so too.
    const auto failed = [&]() -> TResult<THistoryOpened> {
        return Error(result.Warning.empty() ? error : error + "; " + result.Warning);
    };
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto inode = InodeOf(path);
        TSqliteDb db;
        if (db.Open(path, error) != SQLITE_OK)
            return failed();
        sqlite3_busy_timeout(db.Get(), BusyTimeoutMs);
        std::string reason;
        const TFileCheck check = CheckFile(db, reason);
        if (check == TFileCheck::Failed) {
            error = reason;
            return failed();
        }
        if (check == TFileCheck::Damaged || check == TFileCheck::Foreign) {
            db.Close();
            const char* kind = check == TFileCheck::Damaged ? "damaged" : "foreign";
            // Only the file that was looked at: another instance may have replaced it already.
            const std::string aside = InodeOf(path) == inode ? SetAside(path, kind) : "";
            result.Aside = aside;
            if (!aside.empty())
                result.Warning = "history " + path + " is " + kind + " (" + reason + "); kept as " +
                                 aside + ", starting a new one";
            continue;
        }
        // The log lets readers go on while another instance writes.
        if (db.Exec("PRAGMA journal_mode=WAL", error) != SQLITE_OK)
            return failed();
        if ((check == TFileCheck::Empty || check == TFileCheck::Older) && !SetUpSchema(db, error))
            return failed();
        result.History.reset(new TScanHistory(std::move(db)));
        return result;
    }
    error = "history " + path + " cannot be set aside";
    return failed();
}

TResult<void> TScanHistory::Record(const TRunRecord& run, const THistoryHooks& hooks) {
    TTransaction transaction(FDb);
    std::string error;
    if (!transaction.Begin(error) || !WriteRun(run, error))
        return Error(error);
    if (hooks.BeforeCommit)
        hooks.BeforeCommit();
    if (!transaction.Commit(error))
        return Error(error);
    return {};
}

bool TScanHistory::WriteRun(const TRunRecord& run, std::string& error) {
    TSqliteStatement network(FDb, "INSERT INTO networks(key) VALUES(?1) ON CONFLICT(key) DO "
                                  "UPDATE SET key = key RETURNING id");
    if (Step(network.Bind(1, run.Network), error, FDb) != SQLITE_ROW)
        return false;
    const std::int64_t networkId = network.Int(0);
    TSqliteStatement runRow(FDb, "INSERT INTO runs(network, time) VALUES(?1, ?2) RETURNING id");
    if (Step(runRow.Bind(1, networkId).Bind(2, run.Time), error, FDb) != SQLITE_ROW)
        return false;
    const std::int64_t runId = runRow.Int(0);

    TSqliteStatement host(FDb, "INSERT OR IGNORE INTO run_hosts(run, host) VALUES(?1, ?2)");
    // last_run follows last; on a tie the later run, as Recall orders the runs.
    TSqliteStatement mac(FDb, "INSERT INTO macs(network, host, mac, first, last, last_run) "
                              "VALUES(?1, ?2, ?3, ?4, ?4, ?5) ON CONFLICT DO UPDATE SET "
                              "last_run = iif(excluded.last >= last, excluded.last_run, "
                              "last_run), last = max(last, excluded.last)");
    TSqliteStatement name(FDb, "INSERT INTO names(network, host, name, source, first, last) "
                               "VALUES(?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT DO UPDATE SET "
                               "last = max(last, excluded.last)");
    for (const TRunHost& entry : run.InUse) {
        host.Reset();
        if (Step(host.Bind(1, runId).Bind(2, entry.HostNo), error, FDb) != SQLITE_DONE)
            return false;
        std::vector<TMacAddress> macs = entry.OtherMacs;
        if (entry.Mac)
            macs.insert(macs.begin(), *entry.Mac);
        for (const TMacAddress& seen : macs) {
            mac.Reset();
            mac.Bind(1, networkId).Bind(2, entry.HostNo).Bind(3, MacText(seen)).Bind(4, run.Time);
            mac.Bind(5, runId);
            if (Step(mac, error, FDb) != SQLITE_DONE)
                return false;
        }
        if (entry.Name.empty())
            continue;
        name.Reset();
        name.Bind(1, networkId).Bind(2, entry.HostNo).BindBlob(3, entry.Name);
        name.Bind(4, entry.NameSource).Bind(5, run.Time);
        if (Step(name, error, FDb) != SQLITE_DONE)
            return false;
    }
    return true;
}

TResult<TNetworkMemory> TScanHistory::Recall(const std::string& network) {
    std::string error;
    auto memory = ReadMemory(network, error);
    if (!memory)
        return Error(error);
    return std::move(*memory);
}

std::optional<TNetworkMemory> TScanHistory::ReadMemory(const std::string& network,
                                                       std::string& error) {
    // One read transaction, so a run recorded meanwhile by another instance is seen whole or
    // not at all.
    if (FDb.Exec("BEGIN", error) != SQLITE_OK)
        return std::nullopt;
    struct TEnd {
        TSqliteDb& Db;
        ~TEnd() {
            std::string ignored;
            Db.Exec("COMMIT", ignored);
        }
    } end{FDb};

    TNetworkMemory memory;
    memory.Network = network;
    TSqliteStatement runs(
        FDb, "SELECT runs.id, runs.time, count(*) OVER (), runs.network FROM runs JOIN "
             "networks ON networks.id = runs.network WHERE networks.key = ?1 "
             "ORDER BY runs.time DESC, runs.id DESC LIMIT 1");
    int rc = Step(runs.Bind(1, network), error, FDb);
    if (rc == SQLITE_DONE)
        return memory;
    if (rc != SQLITE_ROW)
        return std::nullopt;
    const std::int64_t lastRun = runs.Int(0);
    memory.LastRun = runs.Int(1);
    memory.Runs = static_cast<int>(runs.Int(2));

    // Every row of a query whose first column is a host number, handed over with its host.
    auto eachHost = [&](const char* sql, std::int64_t key, auto take) {
        TSqliteStatement query(FDb, sql);
        query.Bind(1, key);
        int step = SQLITE_OK;
        while ((step = Step(query, error, FDb)) == SQLITE_ROW) {
            const std::int64_t host = query.Int(0);
            if (host >= 1 && host <= HistoryHostCount)
                take(memory.Hosts[host - 1], query);
        }
        return step == SQLITE_DONE;
    };
    const std::int64_t networkId = runs.Int(3);
    const bool read =
        eachHost("SELECT host FROM run_hosts WHERE run = ?1", lastRun,
                 [](THostMemory& host, TSqliteStatement&) { host.InLastRun = true; }) &&
        eachHost("SELECT run_hosts.host, max(runs.time) FROM run_hosts JOIN runs ON runs.id = "
                 "run_hosts.run WHERE runs.network = ?1 GROUP BY run_hosts.host",
                 networkId,
                 [](THostMemory& host, TSqliteStatement& row) { host.LastSeen = row.Int(1); }) &&
        eachHost("SELECT host, mac, first, last, last_run FROM macs WHERE network = ?1 "
                 "ORDER BY host, last DESC, last_run DESC, first DESC",
                 networkId,
                 [](THostMemory& host, TSqliteStatement& row) {
                     if (const auto mac = ParseMac(row.Text(1)))
                         host.Macs.push_back({*mac, row.Int(2), row.Int(3), row.Int(4)});
                 }) &&
        eachHost("SELECT host, name, source, first, last FROM names WHERE network = ?1 "
                 "ORDER BY host, last DESC, first DESC",
                 networkId, [](THostMemory& host, TSqliteStatement& row) {
                     host.Names.push_back({row.Text(1), row.Text(2), row.Int(3), row.Int(4)});
                 });
    if (!read)
        return std::nullopt;
    return memory;
}

TResult<std::vector<std::string>> TScanHistory::Networks() {
    std::vector<std::string> keys;
    TSqliteStatement query(FDb, "SELECT key FROM networks ORDER BY id");
    std::string error;
    int rc = SQLITE_OK;
    while ((rc = Step(query, error, FDb)) == SQLITE_ROW)
        keys.push_back(query.Text(0));
    // A list cut short is no list: what was read so far is not all the history holds.
    if (rc != SQLITE_DONE)
        return Error(error);
    return keys;
}

std::string DefaultHistoryPath() {
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        state = std::string(home) + "/.local/state";
    else
        return {};
    return state + "/lumvex/history.sqlite3";
}

THostChange CompareWithHistory(const TNetworkMemory& before, int hostNo, const TRunHost* now) {
    THostChange change;
    if (hostNo < 1 || hostNo > HistoryHostCount || !before.LastRun)
        return change;
    const THostMemory& host = before.Hosts[hostNo - 1];
    change.LastSeen = host.LastSeen;
    if (!host.Macs.empty())
        change.PreviousMac = host.Macs.front().Mac;
    change.New = now && !host.InLastRun;
    change.Gone = !now && host.InLastRun;
    // Any MAC of the latest sighting counts as the previous one: a conflict records several.
    change.MacChanged = now && now->Mac && !host.Macs.empty() &&
                        std::none_of(host.Macs.begin(), host.Macs.end(), [&](const TSeenMac& m) {
                            return m.LastRun == host.Macs.front().LastRun && m.Mac == *now->Mac;
                        });
    return change;
}

std::string IsoTime(THistoryTime time) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
