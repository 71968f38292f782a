/*
 * Builds the key a network is remembered by, turns probe results into a run record, and compares
 * that record with earlier runs to fill the notes. The key comes first, from a fresh interface
 * snapshot, the gateway and the probe answers, and it labels the record MakeRunRecord fills.
 * AddKinds can add to that record, and NoteHosts reads it beside the memory of earlier runs. Host
 * numbers start at 1 and array slots at 0, hence the n - 1 in the lookups.
 */
#include "scan/HostNotes.h"

#include "platform/base/MacAddress.h"
#include "platform/net/Gateway.h"
#include "platform/net/NetInterfaces.h"
#include "scan/MacVendor.h"
#include "scan/ResultCells.h"

#include <arpa/inet.h>

#include <chrono>

// The history is looked up by this exact text, so a change to its wording would separate new runs
// from those already stored.
std::string NetworkKey(const TBlock24& block, const std::optional<TMacAddress>& gatewayMac,
                       const std::optional<TMacAddress>& interfaceMac) {
    const std::string net = block.Text();
    if (gatewayMac)
        return net + " gw " + MacText(*gatewayMac);
    if (interfaceMac)
        return net + " if " + MacText(*interfaceMac);
    return net;
}

namespace {

std::optional<TMacAddress> GatewayMacOn(const TNetInterface& link, const TAnsweredMac& answered) {
    const auto gateway = DefaultGatewayOf(link.Name);
    if (!gateway)
        return std::nullopt;
    // This run's own answer wins over the neighbour table. The gateway is in network byte order
    // and the callback expects host order, hence the conversion for this call only.
    if (auto mac = answered(FromWire(*gateway)))
        return mac;
    return NeighbourMacOf(*gateway, link.Name);
}

} // namespace

namespace {

// The UP interface called interface whose directly connected subnet holds the address (network
// byte order); the on-link one when none is named or that one does not hold it.
const TNetInterface* LinkOf(const TNetInterfaces& interfaces, std::uint32_t address,
                            const std::string& interface) {
    for (const TNetInterface& entry : interfaces.Entries())
        if (!interface.empty() && entry.Name == interface && entry.Up &&
            ((entry.Address ^ address) & entry.Mask) == 0)
            return &entry;
    return interfaces.OnLinkInterfaceFor(address);
}

std::string NetworkKeyOnLink(const TBlock24& block, TProbeResults results,
                             const std::string& interface) {
    const auto interfaces = TNetInterfaces::Snapshot();
    // Host 1 stands for the whole block when the link is chosen.
    const TNetInterface* link =
        interfaces ? LinkOf(*interfaces, block.AddressOf(1), interface) : nullptr;
    if (!link)
        return NetworkKey(block, std::nullopt, std::nullopt);
    const auto answered = [&](std::uint32_t at) -> std::optional<TMacAddress> {
        const int hostNo = static_cast<int>(at - block.Base);
        // The subtraction is unsigned, so an address below the base wraps and needs its own test.
        // A gateway at base + 1 reads slot 0; one outside the block yields none, and the neighbour
        // table is asked instead.
        if (at < block.Base || hostNo < 1 || hostNo > HostCount)
            return std::nullopt;
        return results[hostNo - 1].Mac;
    };
    return NetworkKey(block, GatewayMacOn(*link, answered), link->Mac);
}

} // namespace

std::optional<TMacAddress> CurrentGatewayMac(std::uint32_t address, const TAnsweredMac& answered,
                                             const std::string& interface) {
    const auto interfaces = TNetInterfaces::Snapshot();
    const TNetInterface* link =
        interfaces ? LinkOf(*interfaces, ToWire(address), interface) : nullptr;
    return link ? GatewayMacOn(*link, answered) : std::nullopt;
}

std::string CurrentNetworkKey(const TBlock24& block, TProbeResults results) {
    return NetworkKeyOnLink(block, results, {});
}

TNetworkKeyQuery NetworkKeyOn(std::string interface) {
    // The closure owns its copy of the name and takes a new interface snapshot on each call, so a
    // key reflects the links at that moment.
    return [interface = std::move(interface)](const TBlock24& block, TProbeResults results) {
        return NetworkKeyOnLink(block, results, interface);
    };
}

TRunRecord MakeRunRecord(const std::string& network, THistoryTime time, const TBlock24& block,
                         const TResultCells& cells, TProbeResults results,
                         const TNameSources& sources) {
    TRunRecord run{network, time, {}};
    for (int n = 1; n <= HostCount; ++n) {
        const TCellView cell = ReadCell(cells.Text(n));
        // The cell's state decides what is in use; the probe results only supply the details.
        if (cell.State != TCellState::InUse)
            continue;
        TRunHost host{n, results[n - 1].Mac, results[n - 1].OtherMacs};
        host.CacheOnly = results[n - 1].CacheAge.has_value();
        // A host whose name has no recorded source is taken as named by DNS.
        const TNameSource source = sources[n - 1].value_or(TNameSource::Dns);
        if (cell.HasName && source != TNameSource::Address &&
            cell.Name != block.PrefixText() + std::string(cell.Number)) {
            host.Name = cell.Name;
            host.NameSource = NameSourceText(source);
        }
        run.InUse.push_back(std::move(host));
    }
    return run;
}

void AddKinds(TRunRecord& run, std::span<const std::pair<int, TDeviceKind>> kinds) {
    // Kinds for hosts not in use find no match and are dropped; if a number occurs twice, the last
    // one stands.
    for (const auto& [hostNo, kind] : kinds)
        for (TRunHost& host : run.InUse)
            if (host.HostNo == hostNo) {
                host.Kind = kind.Kind;
                host.Evidence = EvidenceText(kind);
            }
}

THostNotesTable NoteHosts(const TRunRecord& run, const TNetworkMemory* before,
                          const TMacVendors& vendors) {
    THostNotesTable table;
    // These pointers refer into run.InUse and give a lookup by host number; numbers out of range
    // are left out.
    std::array<const TRunHost*, HostCount> inUse{};
    for (const TRunHost& host : run.InUse)
        if (host.HostNo >= 1 && host.HostNo <= HostCount)
            inUse[host.HostNo - 1] = &host;
    for (int n = 1; n <= HostCount; ++n) {
        THostNotes& notes = table[n - 1];
        const TRunHost* now = inUse[n - 1];
        notes.InUse = now != nullptr;
        if (before) {
            notes.Change = CompareWithHistory(*before, n, now);
            notes.LastSeen = notes.Change.LastSeen;
        }
        if (!now)
            continue;
        // This must follow the history's value above. A host known only from the cache keeps that
        // older time, while one that answered gets this run's time.
        if (!now->CacheOnly)
            notes.LastSeen = run.Time;
        notes.Mac = now->Mac;
        if (notes.Mac)
            notes.Vendor = vendors.VendorOf(*notes.Mac);
        // The list stays empty when a single MAC answered, so a non-empty list means a conflict,
        // with the host's main MAC first if it has one.
        if (!now->OtherMacs.empty()) {
            if (notes.Mac)
                notes.ConflictMacs.push_back(*notes.Mac);
            notes.ConflictMacs.insert(notes.ConflictMacs.end(), now->OtherMacs.begin(),
                                      now->OtherMacs.end());
        }
    }
    return table;
}

bool UsedRecently(const THostNotes& notes, THistoryTime now, int days) {
    constexpr THistoryTime Day = 24 * 60 * 60;
    // Times are in seconds: with days = 7 the limit is 604800, and a host last seen exactly that
    // long ago still counts.
    return !notes.InUse && notes.LastSeen && now - *notes.LastSeen <= days * Day;
}

THistoryTime HistoryNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
