#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/IPv6Address.h"
#include "scan/DeviceKind.h"
#include "scan/FindHostNameThread.h"
#include "scan/ScanTarget.h"
#include "scan/history/ScanHistory.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TMacVendors;
class TResultCells;

// One IPv6 address the history knows a host's MAC holding.
struct THostIPv6 {
    std::string Address;
    TIPv6Kind Kind = TIPv6Kind::Global;
    THistoryTime Last = 0; // when it was last heard
    bool Temporary = false;
    bool operator==(const THostIPv6&) const = default;
};

// What is known of one address beyond its cell: hardware, vendor, conflict, history.
struct THostNotes {
    bool InUse = false;
    std::optional<TMacAddress> Mac;
    std::optional<std::string> Vendor;
    std::vector<TMacAddress> ConflictMacs; // every MAC that answered, when more than one did
    THostChange Change;                    // against the runs before this one
    // The latest run that found it in use, this one too, unless only the cache said so now.
    std::optional<THistoryTime> LastSeen;
    std::vector<THostIPv6> IPv6; // in use: those of its MAC, the widest reach first
};

using THostNotesTable = std::array<THostNotes, HostCount>; // index = host number - 1
using TProbeResults = std::span<const TProbeResult, HostCount>;
// Where each host's name came from, as the name pass said; empty before it did.
using TNameSources = std::array<std::optional<TNameSource>, HostCount>;

// The network of this scan: its /24 and a MAC that tells it from another network with the same
// addresses: its gateway's, or this machine's on that link when it has no gateway.
std::string NetworkKey(const TBlock24& block, const std::optional<TMacAddress>& gatewayMac,
                       const std::optional<TMacAddress>& interfaceMac);
// The same from the system's routing and neighbour tables, and this run's own answers.
std::string CurrentNetworkKey(const TBlock24& block, TProbeResults results);
using TNetworkKeyQuery = std::function<std::string(const TBlock24& block, TProbeResults)>;
// The same on the named interface, the one a run probed on: where two links carry the same
// addresses, each is a network of its own. CurrentNetworkKey's when that interface does not
// hold the block.
TNetworkKeyQuery NetworkKeyOn(std::string interface);
// What this run heard from an address (host byte order): its MAC, none when it did not answer.
using TAnsweredMac = std::function<std::optional<TMacAddress>(std::uint32_t address)>;
// The MAC of the default gateway of the link that carries address (host byte order), on the
// interface named when it holds the address: as it answered in this run, else from the
// neighbour table; none without a gateway.
std::optional<TMacAddress> CurrentGatewayMac(std::uint32_t address, const TAnsweredMac& answered,
                                             const std::string& interface = {});

// The run as the history records it: the addresses in use with their MACs and names (a name
// that is only the address, as the pass writes where it found none, is no name), each marked
// when only the neighbour cache said it is in use.
TRunRecord MakeRunRecord(const std::string& network, THistoryTime time, const TBlock24& block,
                         const TResultCells& cells, TProbeResults results,
                         const TNameSources& sources);

// Puts each host's kind and evidence into the run's host with that number.
void AddKinds(TRunRecord& run, std::span<const std::pair<int, TDeviceKind>> kinds);

// before: the history up to this run; null when none could be read.
THostNotesTable NoteHosts(const TRunRecord& run, const TNetworkMemory* before,
                          const TMacVendors& vendors);

// Free now, but in use at most days before now.
bool UsedRecently(const THostNotes& notes, THistoryTime now, int days);

THistoryTime HistoryNow();
