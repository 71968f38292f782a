/*
 * Keeps what network scans found in an SQLite database and answers what is known of a network from
 * earlier runs. Writes go through Write, which opens one transaction, runs the given steps, and
 * commits only when they all succeed; the steps share one fault that holds the first failure. Each
 * run gets a row of its own and is also merged into per-address summaries, so dropping old runs
 * loses no address, MAC or name. Reads collect their rows into plain structures, which
 * CompareWithHistory then sets against a new run without touching the database. A failure caused
 * by damage can close the database, so the public calls first test that it is still open.
 */
#include "scan/history/ScanHistory.h"

#include "platform/base/MacAddress.h"
#include "scan/history/HistoryFile.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// In seconds, the unit of THistoryTime: IsoTime passes such a value to gmtime_r unscaled.
constexpr THistoryTime Day = 24 * 60 * 60;

} // namespace

// The first failure of an operation: SQLite's code, read before a rollback clears it.
struct TScanHistory::TFault {
    // SQLITE_OK means nothing has failed yet, and that is what lets the first failure in and keeps
    // later ones out.
    int Code = SQLITE_OK;
    std::string Message;
};

// Runs one step and notes its failure. Callers still compare the returned code with the one they
// expect: SQLITE_ROW for a query or RETURNING, SQLITE_DONE for a plain write.
int TScanHistory::Step(TSqliteStatement& statement, TFault& fault) const {
    const int rc = statement.Step();
    // The message belongs to the connection and the next call on it may replace it, so it is
    // copied at once.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && fault.Code == SQLITE_OK)
        fault = {rc, FDb.Message()};
    return rc;
}

TScanHistory::TScanHistory(TSqliteDb db, std::string path, THistoryOptions options,
                           std::string readOnly)
    : FDb(std::move(db)), FPath(std::move(path)), FOptions(options),
      FReadOnly(std::move(readOnly)) {
}

// A file that was set aside is no error: the history opens on the new file, and the warning goes
// to the caller with it.
TResult<THistoryOpened> TScanHistory::Open(const std::string& path,
                                           const THistoryOptions& options) {
    auto file = OpenHistoryFile(path);
    if (!file)
        return file.Err();
    THistoryOpened result{nullptr, file->Warning, file->Aside};
    result.History.reset(new TScanHistory(std::move(file->Db), path, options, file->ReadOnly));
    // Kept so that Failure moves the file only while the path still names the one opened here, not
    // one that another process has put in its place.
    result.History->FInode = file->Inode;
    return result;
}

// Damage SQLite reports while the file is in use is confirmed by a full check, and then the
// file is set aside, so that the next run starts a new one instead of failing the same way.
TError TScanHistory::Failure(const TFault& fault) {
    // Other errors, such as a busy or full database, leave the file where it is. So does a history
    // opened for reading, which may be a copy in memory.
    if (!IsDamage(fault.Code) || !FReadOnly.empty())
        return Error(fault.Message);
    const auto damage = ConfirmDamage(FDb);
    // The full check found nothing, so the file stays in use and the caller gets the error as it
    // was.
    if (!damage)
        return Error(fault.Message);
    // Closed before the move, so that this connection does not go on using files that are getting
    // a new name. From here on the public calls answer with ClosedReason.
    FDb.Close();
    const std::string aside = SetAsideDamaged(FPath, FInode);
    return Error("history " + FPath + " is damaged (" + *damage + ")" +
                 (aside.empty() ? "" : "; kept as " + aside + ", the next run starts a new one"));
}

std::string TScanHistory::ClosedReason() const {
    return "history " + FPath + " was found damaged and closed";
}

TResult<void> TScanHistory::Record(const TRunRecord& run, const THistoryHooks& hooks) {
    return Record(std::span(&run, 1), hooks);
}

// All the runs go into one transaction: if the third of five fails, the first two are not kept
// either.
TResult<void> TScanHistory::Record(std::span<const TRunRecord> runs, const THistoryHooks& hooks) {
    return Write(
        [&](TFault& fault) {
            for (const TRunRecord& run : runs)
                if (!WriteRun(run, fault) || !WriteKinds(run, fault))
                    return false;
            // Age is counted from the latest run of the batch, not from the clock or from the last
            // element, since the runs may come in any order. An empty batch drops nothing and
            // still succeeds.
            const auto latest = std::max_element(
                runs.begin(), runs.end(),
                [](const TRunRecord& a, const TRunRecord& b) { return a.Time < b.Time; });
            return latest == runs.end() || DropOldRuns(latest->Time, fault);
        },
        hooks);
}

// The callback returns false to give up, and the transaction is then left uncommitted. It must not
// begin or commit one itself.
TResult<void> TScanHistory::Write(const std::function<bool(TFault&)>& write,
                                  const THistoryHooks& hooks) {
    if (!FDb.Get())
        return Error(ClosedReason());
    if (!FReadOnly.empty())
        return Error("history " + FPath + " cannot be written: " + FReadOnly);
    TFault fault;
    {
        // The inner block ends the transaction before Failure is called, because Failure may check
        // the whole database and close it.
        TSqliteTransaction transaction(FDb);
        std::string error;
        // Begin and Commit do not pass through Step, so their error code is fetched here, while
        // the transaction object still lives and no rollback has reset it. A fault already noted
        // is left alone.
        const auto ended = [&](bool done) {
            if (!done && fault.Code == SQLITE_OK)
                fault = {sqlite3_errcode(FDb.Get()), error};
            return done;
        };
        if (ended(transaction.Begin(error)) && write(fault)) {
            // Runs when all rows are written but none is yet visible to other connections. The
            // hook is optional, and the calls that pass empty hooks skip it.
            if (hooks.BeforeCommit)
                hooks.BeforeCommit();
            if (ended(transaction.Commit(error)))
                return {};
        }
    }
    return Failure(fault);
}

TResult<void> TScanHistory::RecordSightings(const std::string& network,
                                            const std::vector<TSighting>& sightings) {
    return Write([&](TFault& fault) { return WriteSightings(network, sightings, fault); }, {});
}

// A sighting belongs to no run: the MAC's run stays the one that last found it, and a MAC
// first heard between runs has none (it sorts after the run's MACs of the same time).
bool TScanHistory::WriteSightings(const std::string& network,
                                  const std::vector<TSighting>& sightings, TFault& fault) {
    // The network gets its row even when the list is empty or holds no valid host. Until a run is
    // recorded, Recall finds no last run for it and returns a memory with only the name filled in.
    const auto id = NetworkId(network, fault);
    if (!id)
        return false;
    const std::int64_t networkId = *id;
    // max keeps a late report from turning time back: with seen at 500, a sighting of 300 leaves
    // 500.
    TSqliteStatement host(FDb, "INSERT INTO hosts(network, host, seen) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT DO UPDATE SET seen = max(seen, excluded.seen)");
    // last_run is not named here, so a new row has none and an existing row keeps the run it had.
    TSqliteStatement mac(FDb, "INSERT INTO macs(network, host, mac, first, last) "
                              "VALUES(?1, ?2, ?3, ?4, ?4) ON CONFLICT DO UPDATE SET "
                              "last = max(last, excluded.last)");
    for (const TSighting& seen : sightings) {
        // Numbers outside 1 to HistoryHostCount are skipped without failing the rest; ReadMemory
        // uses the number less one as an index.
        if (seen.HostNo < 1 || seen.HostNo > HistoryHostCount)
            continue;
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        host.Reset();
        if (Step(host.Bind(1, networkId).Bind(2, seen.HostNo).Bind(3, seen.Time), fault) !=
            SQLITE_DONE)
            return false;
        mac.Reset();
        mac.Bind(1, networkId).Bind(2, seen.HostNo).Bind(3, MacText(seen.Mac)).Bind(4, seen.Time);
        // No MAC is preferred here, so among equal last times the one known longest stays.
        if (Step(mac, fault) != SQLITE_DONE || !FoldMacs(networkId, seen.HostNo, {}, fault))
            return false;
    }
    return true;
}

// Beyond the latest HistoryMacsPerHost MACs of an address, the rest go into its count of folded
// ones. The latest seen stay, and among those seen as last the ones known longest (a flood's
// forged MACs are all new) and keep, the MAC that answered the run.
bool TScanHistory::FoldMacs(std::int64_t networkId, int hostNo, const std::string& keep,
                            TFault& fault) {
    // Selects the rows to fold, not those to keep. If the limit were 4 and an address had six
    // MACs, OFFSET 4 would leave the last two of the order. SQLite takes OFFSET only after a
    // LIMIT, and -1 means no limit. Of two MACs last seen at 900, one first seen at 100 sorts
    // before one first seen at 900 and so stays longer.
    const std::string beyond =
        "SELECT mac, first, last FROM macs WHERE network = ?1 AND host = ?2 ORDER BY last DESC, "
        "mac = ?3 DESC, first ASC LIMIT -1 OFFSET " +
        std::to_string(HistoryMacsPerHost);
    // An aggregate without GROUP BY gives one row even over no rows, so anything but SQLITE_ROW is
    // a failure and a count of 0 means there is nothing to fold.
    TSqliteStatement count(
        FDb, ("SELECT count(*), min(first), max(last) FROM (" + beyond + ")").c_str());
    count.Bind(1, networkId).Bind(2, hostNo).Bind(3, keep);
    if (Step(count, fault) != SQLITE_ROW)
        return false;
    if (count.Int(0) == 0)
        return true;
    // ifnull is needed for the first fold, since min and max of two values give NULL when either
    // is NULL. With 2 folded since 400, folding 3 more first seen at 350 gives 5 since 350. The
    // hosts row must exist already, or the update changes nothing and the MACs are deleted
    // uncounted; both callers write it first.
    TSqliteStatement fold(FDb, "UPDATE hosts SET folded = folded + ?3, folded_first = "
                               "min(ifnull(folded_first, ?4), ?4), folded_last = "
                               "max(ifnull(folded_last, ?5), ?5) WHERE network = ?1 AND host = ?2");
    fold.Bind(1, networkId).Bind(2, hostNo).Bind(3, count.Int(0)).Bind(4, count.Int(1));
    fold.Bind(5, count.Int(2));
    // Picks its rows by the same query and the same bound values as the count, so exactly the
    // counted MACs go. Nothing may change macs between the two, and a change to the order must
    // reach both.
    TSqliteStatement drop(FDb, ("DELETE FROM macs WHERE network = ?1 AND host = ?2 AND mac IN "
                                "(SELECT mac FROM (" +
                                beyond + "))")
                                   .c_str());
    drop.Bind(1, networkId).Bind(2, hostNo).Bind(3, keep);
    return Step(fold, fault) == SQLITE_DONE && Step(drop, fault) == SQLITE_DONE;
}

// The network's row, made when it is new.
std::optional<std::int64_t> TScanHistory::NetworkId(const std::string& key, TFault& fault) {
    // The update sets the key to itself only so that RETURNING yields the id of an existing row;
    // with DO NOTHING it would yield no row on a conflict.
    TSqliteStatement network(FDb, "INSERT INTO networks(key) VALUES(?1) ON CONFLICT(key) DO "
                                  "UPDATE SET key = key RETURNING id");
    if (Step(network.Bind(1, key), fault) != SQLITE_ROW)
        return std::nullopt;
    return network.Int(0);
}

namespace {

// Added beside the versioned schema, so that a file of any version 4 takes it when first
// written and one without it still reads.
const char* const KindsTable =
    "CREATE TABLE IF NOT EXISTS device_kinds(mac TEXT PRIMARY KEY, kind TEXT NOT NULL, "
    "evidence TEXT NOT NULL, time INTEGER NOT NULL) WITHOUT ROWID";

} // namespace

// Kinds are stored by MAC alone, without the network, so what one network's run learned of a
// device also shows in another's memory.
bool TScanHistory::WriteKinds(const TRunRecord& run, TFault& fault) {
    // Creating a table is part of the transaction in SQLite, so it is undone with the rest when a
    // later step fails.
    if (FDb.Exec(KindsTable, fault.Message) != SQLITE_OK)
        return false;
    // A run older than the stored kind changes nothing and still ends in SQLITE_DONE. With 500
    // stored, a run of 400 is ignored, while another of 500 replaces it.
    TSqliteStatement kind(FDb, "INSERT INTO device_kinds(mac, kind, evidence, time) "
                               "VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET "
                               "kind = excluded.kind, evidence = excluded.evidence, "
                               "time = excluded.time WHERE excluded.time >= time");
    for (const TRunHost& entry : run.InUse) {
        // Without evidence an earlier kind is left standing rather than blanked, and an entry
        // known only from the cache is no observation of the device.
        if (!entry.Mac || entry.Evidence.empty() || entry.CacheOnly)
            continue;
        kind.Reset();
        kind.Bind(1, MacText(*entry.Mac)).Bind(2, entry.Kind).Bind(3, entry.Evidence);
        if (Step(kind.Bind(4, run.Time), fault) != SQLITE_DONE)
            return false;
    }
    return true;
}

// Lets ReadMemory leave out a query on a table that the file may not have, since SQLite cannot
// prepare a statement that names a missing table.
bool TScanHistory::HasTable(const char* name) {
    TSqliteStatement query(FDb, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    return query.Bind(1, std::string_view(name)).Step() == SQLITE_ROW;
}

// The order follows the ids: the network's id is needed for the run's row, and the run's id for
// the network's last run and for the MACs.
bool TScanHistory::WriteRun(const TRunRecord& run, TFault& fault) {
    THostBits inUse, cacheOnly;
    for (const TRunHost& entry : run.InUse) {
        if (entry.HostNo < 1 || entry.HostNo > HistoryHostCount)
            continue;
        // A host known only from the cache is set in both maps, so cache_only marks a part of
        // in_use. Host 10 is bit 2 of byte 1.
        inUse.Set(entry.HostNo);
        if (entry.CacheOnly)
            cacheOnly.Set(entry.HostNo);
    }

    const auto network = NetworkId(run.Network, fault);
    if (!network)
        return false;
    const std::int64_t networkId = *network;
    TSqliteStatement runRow(FDb, "INSERT INTO runs(network, time, in_use, cache_only) "
                                 "VALUES(?1, ?2, ?3, ?4) RETURNING id");
    runRow.Bind(1, networkId).Bind(2, run.Time).BindBlob(3, inUse.Blob());
    // Left unbound, the parameter is NULL, so a run without such hosts stores no map at all.
    if (!cacheOnly.Empty())
        runRow.BindBlob(4, cacheOnly.Blob());
    if (Step(runRow, fault) != SQLITE_ROW)
        return false;
    const std::int64_t runId = runRow.Int(0);
    // The latest run is the latest in time; on a tie the later recorded, as before.
    TSqliteStatement count(FDb, "UPDATE networks SET run_count = run_count + 1, last_run = "
                                "iif(last_time IS NULL OR ?3 >= last_time, ?2, last_run), "
                                "last_time = max(ifnull(last_time, ?3), ?3) WHERE id = ?1");
    // A run recorded out of order is counted but does not become the latest: with last_time 900, a
    // run of 800 raises run_count and leaves the other two. The right-hand sides all see the row's
    // old values, so the order of the assignments does not matter.
    if (Step(count.Bind(1, networkId).Bind(2, runId).Bind(3, run.Time), fault) != SQLITE_DONE)
        return false;

    TSqliteStatement host(FDb, "INSERT INTO hosts(network, host, seen) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT DO UPDATE SET seen = max(seen, excluded.seen)");
    // last_run follows last; on a tie the later run, as Recall orders the runs.
    TSqliteStatement mac(FDb, "INSERT INTO macs(network, host, mac, first, last, last_run) "
                              "VALUES(?1, ?2, ?3, ?4, ?4, ?5) ON CONFLICT DO UPDATE SET "
                              "last_run = iif(excluded.last >= last, excluded.last_run, "
                              "last_run), last = max(last, excluded.last)");
    TSqliteStatement name(FDb, "INSERT INTO names(network, host, name, source, first, last) "
                               "VALUES(?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT DO UPDATE SET "
                               "last = max(last, excluded.last)");
    for (const TRunHost& entry : run.InUse) {
        if (entry.HostNo < 1 || entry.HostNo > HistoryHostCount)
            continue;
        // What the neighbour cache alone says is no sighting: neither the address nor its MAC
        // was seen now.
        if (!entry.CacheOnly) {
            host.Reset();
            host.Bind(1, networkId).Bind(2, entry.HostNo).Bind(3, run.Time);
            if (Step(host, fault) != SQLITE_DONE)
                return false;
            // The answering MAC and the others are stored alike. One that is in both places only
            // updates its own row a second time.
            std::vector<TMacAddress> macs = entry.OtherMacs;
            if (entry.Mac)
                macs.insert(macs.begin(), *entry.Mac);
            for (const TMacAddress& seen : macs) {
                mac.Reset();
                mac.Bind(1, networkId).Bind(2, entry.HostNo).Bind(3, MacText(seen));
                mac.Bind(4, run.Time).Bind(5, runId);
                if (Step(mac, fault) != SQLITE_DONE)
                    return false;
            }
            // Called once all MACs of the address are in, so that they are ranked together and the
            // answering one wins a tie on last. An empty text matches no MAC.
            if (!FoldMacs(networkId, entry.HostNo, entry.Mac ? MacText(*entry.Mac) : "", fault))
                return false;
        }
        // Outside the cache check above, so a name is kept even for an address that only the cache
        // reported.
        if (entry.Name.empty())
            continue;
        name.Reset();
        // The name is bound as a blob, which SQLite stores byte for byte. A blob never equals a
        // text there, so binding it as text would no longer match the names already stored.
        name.Bind(1, networkId).Bind(2, entry.HostNo).BindBlob(3, entry.Name);
        name.Bind(4, entry.NameSource).Bind(5, run.Time);
        if (Step(name, fault) != SQLITE_DONE)
            return false;
    }
    return true;
}

// What an old run adds is in the summary since it was recorded; the latest run of each
// network stays, for which addresses it found in use.
bool TScanHistory::DropOldRuns(THistoryTime now, TFault& fault) {
    // Covers all networks, not only those just written. The inner query leaves out NULL because
    // NOT IN over a list with a NULL is never true, and then no run would be dropped.
    TSqliteStatement drop(FDb, "DELETE FROM runs WHERE time < ?1 AND id NOT IN "
                               "(SELECT last_run FROM networks WHERE last_run IS NOT NULL)");
    // A negative KeepDays counts as 0. With 30 days and a latest run at 10,000,000, the span is
    // 2,592,000 and runs before 7,408,000 go; one exactly at that time stays.
    const THistoryTime keep = std::max(FOptions.KeepDays, 0) * Day;
    return Step(drop.Bind(1, now - keep), fault) == SQLITE_DONE;
}

TResult<TNetworkMemory> TScanHistory::Recall(const std::string& network) {
    if (!FDb.Get())
        return Error(ClosedReason());
    TFault fault;
    // By the time this returns, its statements are gone and its read transaction has ended, so
    // Failure below is free to close the database.
    auto memory = ReadMemory(network, fault);
    if (!memory)
        return Failure(fault);
    return std::move(*memory);
}

std::optional<TNetworkMemory> TScanHistory::ReadMemory(const std::string& network, TFault& fault) {
    // One read transaction, so a run recorded meanwhile by another instance is seen whole or
    // not at all.
    if (const int rc = FDb.Exec("BEGIN", fault.Message); rc != SQLITE_OK) {
        // Stored by hand because Exec hands back only the message, and Failure needs the code to
        // recognise damage.
        fault.Code = rc;
        return std::nullopt;
    }
    // Ends the transaction on every way out. It is declared before the statements, so they are
    // destroyed first and no query is still open at COMMIT. An error here is dropped: nothing was
    // written, and the fault already holds the reason for any failed read.
    struct TEnd {
        TSqliteDb& Db;
        ~TEnd() {
            std::string ignored;
            Db.Exec("COMMIT", ignored);
        }
    } end{FDb};

    TNetworkMemory memory;
    memory.Network = network;
    TSqliteStatement last(FDb, "SELECT networks.id, run_count, last_time, runs.in_use FROM "
                               "networks JOIN runs ON runs.id = networks.last_run "
                               "WHERE networks.key = ?1");
    const int rc = Step(last.Bind(1, network), fault);
    // The join finds no row for an unknown network, nor for one that has only sightings, and
    // neither is an error.
    if (rc == SQLITE_DONE)
        return memory;
    if (rc != SQLITE_ROW)
        return std::nullopt;
    const std::int64_t networkId = last.Int(0);
    memory.Runs = static_cast<int>(last.Int(1));
    memory.LastRun = last.Int(2);
    // Taken from in_use, so hosts that only the cache reported count as in the last run too.
    const THostBits inLastRun(last.Text(3));
    for (int n = 1; n <= HistoryHostCount; ++n)
        memory.Hosts[n - 1].InLastRun = inLastRun.Has(n);

    // Every row of a query whose first column is a host number, handed over with its host.
    auto eachHost = [&](const char* sql, auto take) {
        TSqliteStatement query(FDb, sql);
        query.Bind(1, networkId);
        int step = SQLITE_OK;
        while ((step = Step(query, fault)) == SQLITE_ROW) {
            const std::int64_t host = query.Int(0);
            // Keeps a stray host number in the file from reaching past the array; the row is
            // passed over and reading goes on.
            if (host >= 1 && host <= HistoryHostCount)
                take(memory.Hosts[host - 1], query);
        }
        return step == SQLITE_DONE;
    };
    // Each query runs only if the one before it was read to its end. The kinds must come after the
    // MACs, since they are attached to entries already in host.Macs.
    const bool read =
        eachHost("SELECT host, seen, folded, folded_first, folded_last FROM hosts "
                 "WHERE network = ?1",
                 [](THostMemory& host, TSqliteStatement& row) {
                     host.LastSeen = row.Int(1);
                     host.Folded = {row.Int(2), row.Int(3), row.Int(4)};
                 }) &&
        eachHost("SELECT host, mac, first, last, last_run FROM macs WHERE network = ?1 "
                 "ORDER BY host, last DESC, last_run DESC, first DESC",
                 [](THostMemory& host, TSqliteStatement& row) {
                     // Rows come latest first, so front() is the MAC last seen, which
                     // CompareWithHistory relies on. A text that does not parse as a MAC is left
                     // out.
                     if (const auto mac = ParseMac(row.Text(1)))
                         host.Macs.push_back({*mac, row.Int(2), row.Int(3), row.Int(4)});
                 }) &&
        eachHost("SELECT host, name, source, first, last FROM names WHERE network = ?1 "
                 "ORDER BY host, last DESC, first DESC",
                 [](THostMemory& host, TSqliteStatement& row) {
                     host.Names.push_back({row.Text(1), row.Text(2), row.Int(3), row.Int(4)});
                 }) &&
        (!HasTable("device_kinds") ||
         eachHost("SELECT host, macs.mac, kind, evidence FROM macs JOIN device_kinds "
                  "ON macs.mac = device_kinds.mac WHERE network = ?1",
                  [](THostMemory& host, TSqliteStatement& row) {
                      // Compared as text, because MacText also wrote the stored form. A MAC that
                      // has been folded has no row in macs, so its kind does not appear.
                      for (TSeenMac& seen : host.Macs)
                          if (MacText(seen.Mac) == row.Text(1)) {
                              seen.Kind = row.Text(2);
                              seen.Evidence = row.Text(3);
                          }
                  }));
    if (!read)
        return std::nullopt;
    return memory;
}

TResult<std::vector<std::string>> TScanHistory::Networks() {
    if (!FDb.Get())
        return Error(ClosedReason());
    std::vector<std::string> keys;
    TSqliteStatement query(FDb, "SELECT key FROM networks ORDER BY id");
    TFault fault;
    // The loop ends alike at the last row and at an error; only the fault tells them apart.
    while (Step(query, fault) == SQLITE_ROW)
        keys.push_back(query.Text(0));
    // A list cut short is no list: what was read so far is not all the history holds.
    if (fault.Code != SQLITE_OK)
        return Failure(fault);
    return keys;
}

// A relative XDG_STATE_HOME is passed over, as the place would change with the working directory.
// With HOME at /srv/scan the file goes under /srv/scan/.local/state. Without either variable the
// result is empty, which callers must check for.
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

// A null now means that the current run did not find the host. The memory must be recalled before
// that run is recorded, or the run is compared with itself.
THostChange CompareWithHistory(const TNetworkMemory& before, int hostNo, const TRunHost* now) {
    THostChange change;
    // Without an earlier run every host would look new, so nothing is reported.
    if (hostNo < 1 || hostNo > HistoryHostCount || !before.LastRun)
        return change;
    const THostMemory& host = before.Hosts[hostNo - 1];
    change.LastSeen = host.LastSeen;
    if (!host.Macs.empty())
        change.PreviousMac = host.Macs.front().Mac;
    // Measured against the last run alone: a host seen weeks ago but absent from that run is New
    // again, and LastSeen tells the caller it was known.
    change.New = now && !host.InLastRun;
    change.Gone = !now && host.InLastRun;
    // Any MAC of the latest sighting counts as the previous one: a conflict records several.
    change.MacChanged = now && now->Mac && !host.Macs.empty() &&
                        std::none_of(host.Macs.begin(), host.Macs.end(), [&](const TSeenMac& m) {
                            // With A and B from run 7 and C from run 5, finding B is no change,
                            // while finding C is one although it is on record.
                            return m.LastRun == host.Macs.front().LastRun && m.Mac == *now->Mac;
                        });
    return change;
}

// Always in UTC, so the text does not depend on the machine's time zone: 86400 gives
// 1970-01-02T00:00:00Z.
std::string IsoTime(THistoryTime time) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The IPv6 addresses of each MAC, in the additive table ipv6_addresses.

TResult<void>
TScanHistory::RecordIPv6(const std::vector<std::pair<TMacAddress, std::string>>& heard,
                         THistoryTime time) {
    // All pairs share one time and one transaction, so a failure keeps none of them.
    return Write(
        [&](TFault& fault) {
            // A pair already stored only has its last time moved forward, so repeats within one
            // call do no harm.
            TSqliteStatement add(FDb, "INSERT INTO ipv6_addresses(mac, address, first, last) "
                                      "VALUES(?1, ?2, ?3, ?3) ON CONFLICT DO UPDATE SET "
                                      "last = max(last, excluded.last)");
            for (const auto& [mac, address] : heard) {
                add.Reset();
                if (Step(add.Bind(1, MacText(mac)).Bind(2, address).Bind(3, time), fault) !=
                    SQLITE_DONE)
                    return false;
            }
            return true;
        },
        {});
}

TResult<std::vector<TSeenIPv6>> TScanHistory::RecallIPv6() {
    if (!FDb.Get())
        return Error(ClosedReason());
    TFault fault;
    // A file only read, never written by this version, may not have the table yet.
    TSqliteStatement exists(
        FDb, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ipv6_addresses'");
    if (Step(exists, fault) != SQLITE_ROW)
        return Failure(fault);
    std::vector<TSeenIPv6> seen;
    // A missing table means that nothing has been recorded, so the answer is an empty list and not
    // an error.
    if (exists.Int(0) == 0)
        return seen;
    TSqliteStatement query(
        FDb, "SELECT mac, address, first, last FROM ipv6_addresses ORDER BY mac, first, address");
    while (Step(query, fault) == SQLITE_ROW)
        if (const auto mac = ParseMac(query.Text(0)))
            seen.push_back({*mac, query.Text(1), query.Int(2), query.Int(3)});
    // As in Networks, an error midway discards the rows read so far instead of passing them off as
    // the whole list.
    if (fault.Code != SQLITE_OK)
        return Failure(fault);
    return seen;
}
