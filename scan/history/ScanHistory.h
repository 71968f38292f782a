#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "scan/history/Sqlite.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Seconds since the epoch, UTC.
using THistoryTime = std::int64_t;

constexpr int HistoryHostCount = 254;
// The MACs kept per address, the latest seen; older ones are folded into a count. A scan during
// a flood of forged ARP hears dozens for every address.
constexpr int HistoryMacsPerHost = 16;

// One address in use in a run.
struct TRunHost {
    int HostNo = 0;
    std::optional<TMacAddress> Mac;
    std::vector<TMacAddress> OtherMacs; // further MACs that answered (a conflict)
    std::string Name;                   // empty: no name found
    std::string NameSource;
    // In use only by the system's neighbour cache, no answer in this run: not a sighting.
    bool CacheOnly = false;
    // What the device is (DeviceKind.h), kept per MAC; nothing is kept when Evidence is empty.
    std::string Kind;
    std::string Evidence;
};

// One complete run on one network.
struct TRunRecord {
    std::string Network; // what tells this network from another with the same addresses
    THistoryTime Time = 0;
    std::vector<TRunHost> InUse;
};

struct TSeenMac {
    TMacAddress Mac{};
    THistoryTime First = 0;
    THistoryTime Last = 0;
    // The run of Last: two runs may fall in the same second, their MACs must not merge.
    std::int64_t LastRun = 0;
    // The MAC's last kind and evidence, from any network; both empty when none was heard.
    std::string Kind;
    std::string Evidence;
};

struct TSeenName {
    std::string Name;
    std::string Source;
    THistoryTime First = 0;
    THistoryTime Last = 0;
};

// MACs no longer listed for an address: how many were folded, and the span of their times.
struct TFoldedMacs {
    std::int64_t Count = 0;
    THistoryTime First = 0;
    THistoryTime Last = 0;
};

// What the history holds for one address of one network; Macs latest first.
struct THostMemory {
    std::vector<TSeenMac> Macs; // HistoryMacsPerHost at most
    std::vector<TSeenName> Names;
    std::optional<THistoryTime> LastSeen; // the last run that found it in use
    bool InLastRun = false;
    TFoldedMacs Folded; // the MACs beyond Macs
};

struct TNetworkMemory {
    std::string Network;
    std::optional<THistoryTime> LastRun; // none: this network was never recorded
    int Runs = 0;
    std::array<THostMemory, HistoryHostCount> Hosts; // index = host number - 1
};

struct THistoryOptions {
    // Runs older than this many days before the one being recorded are dropped, once what
    // they add is in each address's summary; the latest run of each network stays.
    int KeepDays = 400;
};

// Test seam: called inside the write transaction, before it commits.
struct THistoryHooks {
    std::function<void()> BeforeCommit;
};

// One MAC heard at one address between runs.
struct TSighting {
    int HostNo = 0;
    TMacAddress Mac{};
    THistoryTime Time = 0;
};

// One IPv6 address a MAC was heard holding, as text, and when.
struct TSeenIPv6 {
    TMacAddress Mac{};
    std::string Address;
    THistoryTime First = 0;
    THistoryTime Last = 0;
    bool operator==(const TSeenIPv6&) const = default;
};

class TScanHistory;

struct THistoryOpened {
    std::unique_ptr<TScanHistory> History;
    std::string Warning; // a damaged, foreign or linked file was moved aside: where to, and why
    std::string Aside;   // the name it has now, when one was
};

// The memory of past scans in one SQLite file. One object per thread; several processes may
// use the same file at once.
class TScanHistory {
public:
    // Creates the file (and its folder) when missing; a file that is damaged, belongs to
    // something else, is a symbolic link or no regular file (its log or journal too) is renamed
    // aside and a new one is started. Where it cannot be written, it is opened for reading only.
    static TResult<THistoryOpened> Open(const std::string& path,
                                        const THistoryOptions& options = {});

    // Records one run in one transaction: all of it or, on failure, none of it. Damage SQLite
    // reports here or in a recall, once a full check confirms it, closes the history and sets
    // the file aside as Open does.
    TResult<void> Record(const TRunRecord& run, const THistoryHooks& hooks = {});
    // Records the runs of several networks (the /24s of one wider run) the same way, in one
    // transaction: one commit, one sync of the file, however many they are.
    TResult<void> Record(std::span<const TRunRecord> runs, const THistoryHooks& hooks = {});
    // Records what was heard between runs, in one transaction: each address's last sighting and
    // its MACs. No run is added, so what the latest run found in use stays as it was.
    TResult<void> RecordSightings(const std::string& network,
                                  const std::vector<TSighting>& sightings);
    TResult<TNetworkMemory> Recall(const std::string& network);
    // The keys of every recorded network, in the order they were first recorded.
    TResult<std::vector<std::string>> Networks();
    // Records the IPv6 addresses heard from each MAC at time, in one transaction. They belong
    // to the MAC, not to a network: the link-local and temporary ones follow the device.
    TResult<void> RecordIPv6(const std::vector<std::pair<TMacAddress, std::string>>& heard,
                             THistoryTime time);
    // Every IPv6 address recorded, by MAC, then by when it was first heard.
    TResult<std::vector<TSeenIPv6>> RecallIPv6();

private:
    struct TFault;
    TScanHistory(TSqliteDb db, std::string path, THistoryOptions options, std::string readOnly);
    int Step(TSqliteStatement& statement, TFault& fault) const;
    TResult<void> Write(const std::function<bool(TFault&)>& write, const THistoryHooks& hooks);
    std::optional<std::int64_t> NetworkId(const std::string& key, TFault& fault);
    bool WriteRun(const TRunRecord& run, TFault& fault);
    bool WriteKinds(const TRunRecord& run, TFault& fault);
    bool HasTable(const char* name);
    bool WriteSightings(const std::string& network, const std::vector<TSighting>& sightings,
                        TFault& fault);
    bool FoldMacs(std::int64_t networkId, int hostNo, const std::string& keep, TFault& fault);
    bool DropOldRuns(THistoryTime now, TFault& fault);
    std::optional<TNetworkMemory> ReadMemory(const std::string& network, TFault& fault);
    TError Failure(const TFault& fault);
    std::string ClosedReason() const;

    TSqliteDb FDb;
    std::string FPath;
    THistoryOptions FOptions;
    std::string FReadOnly; // why the file cannot be written; empty when it can
    std::optional<ino_t> FInode;
};

// The history file of this user: $XDG_STATE_HOME (or ~/.local/state) /lumvex/history.sqlite3.
std::string DefaultHistoryPath();

// How an address compares with the history from before this run.
struct THostChange {
    bool New = false;        // in use now, free in the previous run
    bool Gone = false;       // free now, in use in the previous run
    bool MacChanged = false; // answered with another MAC than the one last seen
    std::optional<THistoryTime> LastSeen;
    std::optional<TMacAddress> PreviousMac;
};

// now: the address's entry of this run, null when it is free.
THostChange CompareWithHistory(const TNetworkMemory& before, int hostNo, const TRunHost* now);

// "2026-03-01T14:05:09Z".
std::string IsoTime(THistoryTime time);
