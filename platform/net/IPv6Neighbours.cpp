/*
 * Finds hosts on a link by their ICMPv6 traffic and probes whether an address is in use, over a
 * packet socket bound to one interface. Packets from the link are parsed, then turned into MAC and
 * address pairs by SightingOf or judged by DuplicateAnswer. The active round sends echoes and a
 * listener query, listens, then solicits addresses guessed from the MACs it heard. ListenIPv6
 * sends nothing and hands on sightings until it is stopped. The waiting loops poll the link beside
 * a stop descriptor, where a negative one means there is no stop.
 */
#include "platform/net/IPv6Neighbours.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/NetRawCapability.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

using namespace Icmpv6Protocol;

// The echo's identifier, the same for every source: replies are told apart by their address.
constexpr std::uint16_t EchoId = 0x4c76;

// Compares over the shorter length, so a /64 inside a /48 counts as the same prefix.
bool SamePrefix(const TOwnIPv6Address& a, const TOwnIPv6Address& b) {
    return InPrefix(a.Address, b.Address, std::min(a.PrefixLength, b.PrefixLength));
}

// Owns the socket. It is of type SOCK_DGRAM, so the kernel strips and builds the Ethernet header:
// buffers start at the IPv6 header, and MACs travel in sockaddr_ll.
class TIPv6PacketLink : public IIPv6Link {
public:
    TIPv6PacketLink(TFileDescriptor socket, unsigned ifindex)
        : FSocket(std::move(socket)), FIfIndex(ifindex) {}

    int Fd() const override { return FSocket.Get(); }

    // Does not block. A negative result leaves recvfrom's errno for the caller, which tells an
    // empty queue (EAGAIN) from a failure by it.
    ssize_t Receive(std::span<std::byte> buffer, TMacAddress& from) override {
        for (;;) {
            sockaddr_ll origin{};
            socklen_t size = sizeof origin;
            const ssize_t got = recvfrom(FSocket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&origin), &size);
            if (got < 0)
                return got;
            // A packet socket also sees the frames this machine sends; those are skipped, as are
            // senders whose address is not the size of a MAC.
            if (origin.sll_pkttype == PACKET_OUTGOING || origin.sll_halen != from.size())
                continue;
            std::memcpy(from.data(), origin.sll_addr, from.size());
            return got;
        }
    }

    bool Send(std::span<const std::byte> packet, const TMacAddress& to) override {
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_IPV6);
        address.sll_ifindex = static_cast<int>(FIfIndex);
        address.sll_halen = static_cast<unsigned char>(to.size());
        std::memcpy(address.sll_addr, to.data(), to.size());
        return sendto(FSocket.Get(), packet.data(), packet.size(), 0,
                      reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0;
    }

private:
    TFileDescriptor FSocket;
    unsigned FIfIndex;
};

// Hands each well-formed ICMPv6 message the link receives within duration to take, with its
// frame's source MAC; false when stop turned readable or the link failed first.
bool HearFor(IIPv6Link& link, std::chrono::milliseconds duration, int stop,
             const std::function<void(const TIcmpv6Packet&, const TMacAddress&)>& take) {
    const auto end = std::chrono::steady_clock::now() + duration;
    std::vector<std::byte> buffer(2048);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        // With a negative stop just the first entry is polled, and the second keeps its zero
        // revents, so the test below stays false.
        pollfd entries[] = {{link.Fd(), POLLIN, 0}, {stop, POLLIN, 0}};
        // The count was rounded down to whole milliseconds; adding one makes poll wake after the
        // deadline and not just short of it. With 1.9 ms left, it waits 2.
        if (poll(entries, stop >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1) < 0 &&
            errno != EINTR)
            return false;
        if (entries[1].revents)
            return false;
        TMacAddress from{};
        // Empties the queue before polling again. The loop ends on a failed Receive, so errno
        // below is that call's, whatever take did before.
        for (ssize_t got; (got = link.Receive(buffer, from)) >= 0;)
            if (const auto packet = ParseIcmpv6Packet(std::span(buffer).first(std::size_t(got))))
                take(*packet, from);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
    }
}

} // namespace

std::optional<TIPv6Sighting> SightingOf(const TIcmpv6Packet& packet, const TMacAddress& from,
                                        const TMacAddress& ownMac, TProbesHeard probes) {
    // Frames carrying this machine's own MAC say nothing about other hosts.
    if (!IsDeviceMac(from) || from == ownMac)
        return std::nullopt;
    // A solicitation from :: is a host testing an address before using it, so the address is in
    // Target. Unless probes are taken, it falls through to the unspecified source and is dropped.
    const bool probe = packet.Type == NeighbourSolicitation && IsUnspecified(packet.Source);
    if (probe && probes == TProbesHeard::Taken)
        return TIPv6Sighting{from, packet.Target};
    const bool advertised = packet.Type == NeighbourAdvertisement;
    // An advertisement names the address it speaks for in Target; in other messages the sender's
    // address is the source.
    const TIPv6Address& address = advertised ? packet.Target : packet.Source;
    if (!IsHostAddress(address) || packet.Type == EchoRequest)
        return std::nullopt;
    return TIPv6Sighting{from, address};
}

TResult<std::unique_ptr<IIPv6Link>> OpenIPv6Link(unsigned ifindex) {
    TFileDescriptor fd;
    {
        // The block ends the raised object's life right after the socket is made; bind and the
        // membership come later and run without it.
        TNetRawRaised raised;
        fd = TFileDescriptor(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IPV6)));
    }
    if (!fd.Valid())
        return SystemError("IPv6 packet socket", errno);
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_IPV6);
    address.sll_ifindex = static_cast<int>(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return SystemError("bind IPv6 packet socket", errno);
    // Without this the interface passes up just the groups this machine joined, and other hosts'
    // solicitations and probes could be missed.
    packet_mreq everyGroup{};
    everyGroup.mr_ifindex = static_cast<int>(ifindex);
    everyGroup.mr_type = PACKET_MR_ALLMULTI;
    if (setsockopt(fd.Get(), SOL_PACKET, PACKET_ADD_MEMBERSHIP, &everyGroup, sizeof everyGroup) !=
        0)
        return SystemError("multicast groups of the IPv6 packet socket", errno);
    return std::unique_ptr<IIPv6Link>(std::make_unique<TIPv6PacketLink>(std::move(fd), ifindex));
}

// The link-local address comes first, then one address for each further prefix. From fe80::1,
// 2001:db8:1::5, 2001:db8:1::6 and fd00::5, all /64, come fe80::1, 2001:db8:1::5 and fd00::5.
// FindIPv6Neighbours relies on this order: it queries from the first and forms candidates in the
// others. A host tends to answer an echo from its address nearest the asker's, hence one per
// prefix.
std::vector<TIPv6Address> EchoSources(const std::vector<TOwnIPv6Address>& own) {
    std::vector<TIPv6Address> sources;
    std::vector<TOwnIPv6Address> prefixes;
    for (const TOwnIPv6Address& address : own)
        if (KindOf(address.Address) == TIPv6Kind::LinkLocal) {
            sources.push_back(address.Address);
            break;
        }
    if (sources.empty())
        return sources; // no link-local address: IPv6 is not up on this link
    for (const TOwnIPv6Address& address : own) {
        if (KindOf(address.Address) == TIPv6Kind::LinkLocal ||
            std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const TOwnIPv6Address& seen) { return SamePrefix(seen, address); }))
            continue;
        prefixes.push_back(address);
        sources.push_back(address.Address);
    }
    return sources;
}

std::vector<TIPv6Sighting> FindIPv6Neighbours(IIPv6Link& link, const TIPv6FindPlan& plan,
                                              int stop) {
    std::vector<TIPv6Sighting> found;
    if (plan.Sources.empty())
        return found;
    const auto allNodes = AllNodesGroup();
    const auto groupMac = MulticastMac(allNodes);
    // What is not taken now is not sent: a lost echo costs one round's answers, and the
    // neighbour table still holds the hosts it knows.
    for (std::size_t i = 0; i < plan.Sources.size(); ++i)
        link.Send(
            BuildEchoRequest(plan.Sources[i], allNodes, EchoId, static_cast<std::uint16_t>(i)),
            groupMac);
    // MLD requires a link-local source, so this goes out from the first one. Reports come back
    // from hosts that may ignore an echo.
    link.Send(BuildListenerQuery(plan.Sources[0], IPv6FindTimings::ReportDelay), groupMac);

    // Both listening parts share this and so fill the same list, in the order heard and without
    // repeats.
    const auto take = [&](const TIcmpv6Packet& packet, const TMacAddress& from) {
        const auto sighting = SightingOf(packet, from, plan.OwnMac);
        if (sighting && std::find(found.begin(), found.end(), *sighting) == found.end())
            found.push_back(*sighting);
    };
    // A failed link or a stop ends the listening: what was heard stands.
    const auto firstPart = plan.Listen / 3;
    if (!HearFor(link, firstPart, stop, take))
        return found;
    // The distinct MACs are gathered first, so a host seen under several addresses is solicited
    // once per prefix. Four MACs and three sources make eight solicitations, since the link-local
    // source is left out.
    std::vector<TMacAddress> macs;
    for (const TIPv6Sighting& sighting : found)
        if (std::find(macs.begin(), macs.end(), sighting.Mac) == macs.end())
            macs.push_back(sighting.Mac);
    for (const TMacAddress& mac : macs)
        for (std::size_t i = 1; i < plan.Sources.size(); ++i) {
            // The address this host would hold if it formed it from its MAC; an advertisement in
            // reply confirms it, and silence adds nothing.
            const auto candidate = Eui64Address(plan.Sources[i], mac);
            link.Send(BuildNeighbourSolicitation(plan.Sources[0], candidate, plan.OwnMac),
                      MulticastMac(SolicitedNodeGroup(candidate)));
        }
    // The result is not needed: whether time ran out or a stop came, what was found is returned.
    HearFor(link, plan.Listen - firstPart, stop, take);
    return found;
}

// Waits without a time limit. It ends without error on a stop or when take returns false, and with
// an error when poll or the link fails.
TResult<void> ListenIPv6(IIPv6Link& link, const TMacAddress& ownMac, int stop,
                         const std::function<bool(std::vector<TIPv6Sighting>)>& take) {
    std::vector<std::byte> buffer(2048);
    for (;;) {
        pollfd entries[] = {{link.Fd(), POLLIN, 0}, {stop, POLLIN, 0}};
        if (poll(entries, stop >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return SystemError("poll", errno);
        if (entries[1].revents)
            return {};
        // Holds what one wakeup yields, so a burst reaches take in one call. Repeats are kept, and
        // a wakeup without sightings does not call take.
        std::vector<TIPv6Sighting> batch;
        TMacAddress from{};
        ssize_t got;
        while ((got = link.Receive(buffer, from)) >= 0)
            if (const auto packet = ParseIcmpv6Packet(std::span(buffer).first(std::size_t(got))))
                if (const auto sighting = SightingOf(*packet, from, ownMac, TProbesHeard::Taken))
                    batch.push_back(*sighting);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return SystemError("receive", errno);
        if (!batch.empty() && !take(std::move(batch)))
            return {};
    }
}

// Two messages show the target is taken: an advertisement for it, or another host's own probe of
// it, sent from ::. A solicitation from a real address is ordinary lookup and does not count.
std::optional<TMacAddress> DuplicateAnswer(const TIcmpv6Packet& packet, const TMacAddress& from,
                                           const TMacAddress& ownMac, const TIPv6Address& target) {
    if (!IsDeviceMac(from) || from == ownMac || packet.Target != target)
        return std::nullopt;
    const bool advertised = packet.Type == NeighbourAdvertisement;
    const bool probing = packet.Type == NeighbourSolicitation && IsUnspecified(packet.Source);
    if (!advertised && !probing)
        return std::nullopt;
    return from;
}

std::vector<TMacAddress> ProbeDuplicateAddress(IIPv6Link& link, const TMacAddress& ownMac,
                                               const TIPv6Address& target, int stop,
                                               std::chrono::milliseconds interval) {
    std::vector<TMacAddress> answered;
    // Sent from ::, because the target may not be used as a source until it is known to be free.
    const auto probe = BuildNeighbourSolicitation(TIPv6Address{}, target, ownMac);
    const auto groupMac = MulticastMac(SolicitedNodeGroup(target));
    // An answer stops further probes, but the interval it came in is heard to its end, so a second
    // holder can still be added.
    for (int i = 0; i < IPv6CheckTimings::Probes && answered.empty(); ++i) {
        link.Send(probe, groupMac); // one not taken is as one lost: the next follows
        const bool heard = HearFor(
            link, interval, stop, [&](const TIcmpv6Packet& packet, const TMacAddress& from) {
                const auto mac = DuplicateAnswer(packet, from, ownMac, target);
                if (mac && std::find(answered.begin(), answered.end(), *mac) == answered.end())
                    answered.push_back(*mac);
            });
        // A stop or a failed link ends the probing early, and the list holds what had answered by
        // then.
        if (!heard)
            break;
    }
    return answered;
}
