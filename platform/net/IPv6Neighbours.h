#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/net/IPv6Address.h"
#include "platform/net/Icmpv6Packet.h"
#include "platform/net/LinkIPv6.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Finding the IPv6 addresses the hosts of a link hold: what each ICMPv6 message shows of its
// sender, and the one active round of a scan (echo to all nodes, a listener query).

// A host at mac holds address.
struct TIPv6Sighting {
    TMacAddress Mac{};
    TIPv6Address Address{};
    bool operator==(const TIPv6Sighting&) const = default;
};

// Whether a duplicate-address probe counts: the address is not held yet, but its sender is
// about to take it (what listening reports), or not (what a scan lists).
enum class TProbesHeard { Skipped, Taken };

// The address a message shows its sender holds, the frame's source MAC beside it: an echo
// reply's, a solicitation's or report's source, an advertisement's target, and with probes
// Taken a duplicate-address probe's target. None otherwise, for what this machine sent itself,
// or for a MAC that is no device's (multicast, zero).
std::optional<TIPv6Sighting> SightingOf(const TIcmpv6Packet& packet, const TMacAddress& from,
                                        const TMacAddress& ownMac,
                                        TProbesHeard probes = TProbesHeard::Skipped);

// A packet socket for IPv6 on one interface, hearing every multicast group (a duplicate-address
// probe goes to a group this machine has not joined), so that recorded frames can stand in.
class IIPv6Link {
public:
    virtual ~IIPv6Link() = default;
    virtual int Fd() const = 0;
    // One packet without blocking, as recvfrom: its length, or -1 with errno (EAGAIN when none
    // waits); from is the frame's source MAC. Frames this machine sent are skipped.
    virtual ssize_t Receive(std::span<std::byte> buffer, TMacAddress& from) = 0;
    // One packet to the link-layer address to; false with errno when it was not taken.
    virtual bool Send(std::span<const std::byte> packet, const TMacAddress& to) = 0;
};

// Needs CAP_NET_RAW (raised for the opening alone).
TResult<std::unique_ptr<IIPv6Link>> OpenIPv6Link(unsigned ifindex);

namespace IPv6FindTimings {
using namespace std::chrono_literals;
// Hosts on one link answer an echo within a few milliseconds; a listener report comes after a
// random delay up to the query's maximum, which is kept below the listening time.
inline constexpr auto Listen = 300ms;
inline constexpr auto ReportDelay = 200ms;
} // namespace IPv6FindTimings

// The sources of the echo round: the link-local address, then one address in each other prefix
// the interface holds (a host answers from an address of the prefix it was asked from).
std::vector<TIPv6Address> EchoSources(const std::vector<TOwnIPv6Address>& own);

struct TIPv6FindPlan {
    TMacAddress OwnMac{};
    std::vector<TIPv6Address> Sources; // EchoSources; the first, link-local, also queries
    std::chrono::milliseconds Listen = IPv6FindTimings::Listen;
};

// Sends the echoes and the listener query, then hears the link for the plan's time (or until
// stop, an eventfd or -1, turns readable): every sighting, each once, in the order heard. A
// third of the way in, each MAC heard so far is asked for the address autoconfiguration forms
// from it in each prefix of the sources: a host that prefers a temporary address answers an
// echo from that one alone.
std::vector<TIPv6Sighting> FindIPv6Neighbours(IIPv6Link& link, const TIPv6FindPlan& plan,
                                              int stop = -1);

// Hears the link until stop turns readable, handing take every sighting (probes taken) as it
// comes, once per batch the socket holds; take returns false to end. The reason when the link
// failed.
TResult<void> ListenIPv6(IIPv6Link& link, const TMacAddress& ownMac, int stop,
                         const std::function<bool(std::vector<TIPv6Sighting>)>& take);

namespace IPv6CheckTimings {
using namespace std::chrono_literals;
// A duplicate-address probe as a host sends before it takes an address: a solicitation from ::
// to the target's solicited-node group, a second apart; three, where a host sends one.
inline constexpr int Probes = 3;
inline constexpr auto Interval = 1000ms;
} // namespace IPv6CheckTimings

// The MAC that a message shows holding target, or probing for it (another host's
// duplicate-address probe from ::): an advertisement for it, or a probe for it. None for
// anything else and for what this machine sent.
std::optional<TMacAddress> DuplicateAnswer(const TIcmpv6Packet& packet, const TMacAddress& from,
                                           const TMacAddress& ownMac, const TIPv6Address& target);

// Probes target as a host does before it takes an address, Probes times Interval apart, hearing for
// an interval after each; stops after the interval in which an answer came. Every MAC that
// answered, each once.
std::vector<TMacAddress>
ProbeDuplicateAddress(IIPv6Link& link, const TMacAddress& ownMac, const TIPv6Address& target,
                      int stop = -1,
                      std::chrono::milliseconds interval = IPv6CheckTimings::Interval);
