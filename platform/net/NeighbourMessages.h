#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/IPv6Address.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// rtnetlink neighbour messages, built and read without casting the buffer: IPv4 entries for
// the probes, IPv6 entries for the addresses the hosts of a link hold besides.

// One message of a netlink datagram that matters to a neighbour probe.
struct TNeighbourReport {
    enum class TKind { Entry, Deleted, Error };
    TKind Kind = TKind::Entry;
    std::uint32_t Seq = 0;
    int Error = 0; // Error: the positive errno of the request with this Seq (0 = acknowledged)
    unsigned IfIndex = 0;
    std::uint16_t State = 0;              // NUD_* bits
    std::optional<std::uint32_t> Address; // NDA_DST, network byte order
    std::optional<TMacAddress> Mac;       // NDA_LLADDR when it is an Ethernet address
    // NDA_CACHEINFO: how long ago the entry was last confirmed by a reply from the address.
    std::optional<std::chrono::milliseconds> ConfirmedAge;
};

// RTM_GETNEIGH for one address on one interface.
std::vector<std::byte> BuildNeighbourQuery(std::uint32_t seq, unsigned ifindex,
                                           std::uint32_t address);

// RTM_GETNEIGH for every IPv4 entry: the answers carry seq, notices 0.
std::vector<std::byte> BuildNeighbourDump(std::uint32_t seq);

// Neighbour entries, deletions and errors in a received datagram; other message types are
// skipped, and reading stops at the first message whose length does not fit.
std::vector<TNeighbourReport> ParseNeighbourMessages(std::span<const std::byte> bytes);

enum class TNeighbourVerdict {
    Answered, // REACHABLE, PERMANENT, NOARP
    Failed,   // the kernel's resolution gave up
    Pending,  // INCOMPLETE, NONE: the kernel is still asking
    Probing,  // STALE, DELAY, PROBE: an old address being confirmed again, which takes longer
};

TNeighbourVerdict ClassifyNeighbourState(std::uint16_t state);

// One IPv6 entry of the kernel's neighbour table.
struct TNeighbour6Entry {
    unsigned IfIndex = 0;
    std::uint16_t State = 0; // NUD_* bits
    TIPv6Address Address{};
    std::optional<TMacAddress> Mac;
    bool operator==(const TNeighbour6Entry&) const = default;
};

// RTM_GETNEIGH for every IPv6 entry.
std::vector<std::byte> BuildNeighbour6Dump(std::uint32_t seq);

// The IPv6 entries of a received datagram (other families and types are skipped), and whether
// it held the dump's end.
struct TNeighbour6Datagram {
    std::vector<TNeighbour6Entry> Entries;
    bool Done = false;
};
TNeighbour6Datagram ParseNeighbour6Messages(std::span<const std::byte> bytes);
