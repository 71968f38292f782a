/*
 * Converts between rtnetlink bytes and plain structures, without touching a socket. The Build
 * functions lay out a request as netlink header, ndmsg and, for a single address, an NDA_DST
 * attribute. The Parse functions walk a received datagram message by message and collect what
 * matters in arrival order. The sequence number put into a request comes back in its answer or
 * error, which lets a caller tie the two together. Messages too short for their fixed part, or of
 * another address family, are dropped silently. ClassifyNeighbourState reduces an entry's NUD bits
 * to a verdict.
 */
#include "platform/net/NeighbourMessages.h"

#include "platform/net/NetlinkWire.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

using netlink::Align;
using netlink::ReadStruct;

// The kernel gives cache ages in clock ticks (USER_HZ).
std::chrono::milliseconds TicksToTime(std::uint32_t ticks) {
    // Asked once and kept; 100 stands in when sysconf gives no usable value.
    static const long perSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    // Widened to 64 bits before multiplying, because 5,000,000 ticks times 1000 no longer fits in
    // 32. At 100 ticks a second, 250 ticks become 2500 ms.
    return std::chrono::milliseconds(std::int64_t(ticks) * 1000 / perSecond);
}

// Zero-pads to the netlink boundary after the value, so the next one starts aligned as long as the
// buffer was filled only through here.
template <typename T> void Append(std::vector<std::byte>& out, const T& value) {
    const auto* begin = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), begin, begin + sizeof value);
    out.resize(Align(out.size()));
}

// An attribute of unexpected size is skipped and its field stays empty, so Mac is set only from a
// payload exactly as long as a TMacAddress. Cache info may be longer than the structure known
// here; only its known start is read.
void ReadAttributes(std::span<const std::byte> bytes, TNeighbourReport& report) {
    netlink::ForEachAttribute(bytes, [&](unsigned short type, std::span<const std::byte> payload) {
        if (type == NDA_DST && payload.size() == sizeof(std::uint32_t))
            report.Address = ReadStruct<std::uint32_t>(payload);
        else if (type == NDA_LLADDR && payload.size() == sizeof(TMacAddress))
            report.Mac = ReadStruct<TMacAddress>(payload);
        else if (type == NDA_CACHEINFO && payload.size() >= sizeof(nda_cacheinfo))
            report.ConfirmedAge = TicksToTime(ReadStruct<nda_cacheinfo>(payload).ndm_confirmed);
    });
}

std::optional<TNeighbourReport> ReadNeighbour(const nlmsghdr& header,
                                              std::span<const std::byte> body) {
    if (body.size() < sizeof(ndmsg))
        return std::nullopt;
    const auto entry = ReadStruct<ndmsg>(body);
    if (entry.ndm_family != AF_INET)
        return std::nullopt;
    TNeighbourReport report;
    report.Kind = header.nlmsg_type == RTM_DELNEIGH ? TNeighbourReport::TKind::Deleted
                                                    : TNeighbourReport::TKind::Entry;
    report.Seq = header.nlmsg_seq;
    report.IfIndex = static_cast<unsigned>(entry.ndm_ifindex);
    report.State = entry.ndm_state;
    // Attributes begin after the aligned ndmsg. The clamp keeps subspan's offset within the body
    // even if that ends right after the structure.
    ReadAttributes(body.subspan(std::min(Align(sizeof(ndmsg)), body.size())), report);
    return report;
}

std::optional<TNeighbourReport> ReadError(std::span<const std::byte> body) {
    if (body.size() < sizeof(nlmsgerr))
        return std::nullopt;
    const auto error = ReadStruct<nlmsgerr>(body);
    TNeighbourReport report;
    report.Kind = TNeighbourReport::TKind::Error;
    // The error answers the request whose header it echoes.
    report.Seq = error.msg.nlmsg_seq;
    // Netlink carries the errno negated: -2 (ENOENT) becomes 2, and an acknowledgement stays 0.
    report.Error = -error.error;
    return report;
}

} // namespace

std::vector<std::byte> BuildNeighbourQuery(std::uint32_t seq, unsigned ifindex,
                                           std::uint32_t address) {
    ndmsg entry{};
    entry.ndm_family = AF_INET;
    entry.ndm_ifindex = static_cast<int>(ifindex);
    const rtattr destination{static_cast<unsigned short>(sizeof(rtattr) + sizeof address), NDA_DST};
    nlmsghdr header{};
    // 16 + 12 + 4 + 4 = 36 bytes, which must equal what the four Append calls below produce.
    header.nlmsg_len = static_cast<std::uint32_t>(Align(sizeof(nlmsghdr)) + Align(sizeof entry) +
                                                  sizeof(rtattr) + sizeof address);
    header.nlmsg_type = RTM_GETNEIGH;
    // Without NLM_F_DUMP the kernel looks up just the entry named by interface and destination.
    header.nlmsg_flags = NLM_F_REQUEST;
    header.nlmsg_seq = seq;

    std::vector<std::byte> out;
    Append(out, header);
    Append(out, entry);
    Append(out, destination);
    Append(out, address);
    return out;
}

namespace {

// Only the family is filled in: the interface index stays 0 and no destination follows, so the
// request singles out no entry. Its length is 16 + 12 = 28 bytes.
std::vector<std::byte> BuildDump(std::uint32_t seq, std::uint8_t family) {
    ndmsg entry{};
    entry.ndm_family = family;
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(Align(sizeof(nlmsghdr)) + sizeof entry);
    header.nlmsg_type = RTM_GETNEIGH;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = seq;

    std::vector<std::byte> out;
    Append(out, header);
    Append(out, entry);
    return out;
}

} // namespace

std::vector<std::byte> BuildNeighbourDump(std::uint32_t seq) {
    return BuildDump(seq, AF_INET);
}

std::vector<std::byte> BuildNeighbour6Dump(std::uint32_t seq) {
    return BuildDump(seq, AF_INET6);
}

TNeighbour6Datagram ParseNeighbour6Messages(std::span<const std::byte> bytes) {
    TNeighbour6Datagram datagram;
    netlink::ForEachMessage(bytes, [&](const nlmsghdr& header, std::span<const std::byte> body) {
        // A refused dump ends in an error rather than NLMSG_DONE, so both count as the end; a
        // reader waiting for Done would otherwise wait on.
        if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR)
            datagram.Done = true;
        if (header.nlmsg_type != RTM_NEWNEIGH || body.size() < sizeof(ndmsg))
            return;
        const auto entry = ReadStruct<ndmsg>(body);
        if (entry.ndm_family != AF_INET6)
            return;
        TNeighbour6Entry found;
        found.IfIndex = static_cast<unsigned>(entry.ndm_ifindex);
        found.State = entry.ndm_state;
        bool addressed = false;
        netlink::ForEachAttribute(
            body.subspan(std::min(Align(sizeof(ndmsg)), body.size())),
            [&](unsigned short type, std::span<const std::byte> payload) {
                if (type == NDA_DST && payload.size() == sizeof(TIPv6Address)) {
                    found.Address = ReadStruct<TIPv6Address>(payload);
                    addressed = true;
                } else if (type == NDA_LLADDR && payload.size() == sizeof(TMacAddress)) {
                    found.Mac = ReadStruct<TMacAddress>(payload);
                }
            });
        // Without a usable NDA_DST the address would still be all zeros and pass for a real one,
        // so the entry is left out.
        if (addressed)
            datagram.Entries.push_back(found);
    });
    return datagram;
}

std::vector<TNeighbourReport> ParseNeighbourMessages(std::span<const std::byte> bytes) {
    std::vector<TNeighbourReport> reports;
    netlink::ForEachMessage(bytes, [&](const nlmsghdr& header, std::span<const std::byte> body) {
        std::optional<TNeighbourReport> report;
        if (header.nlmsg_type == RTM_NEWNEIGH || header.nlmsg_type == RTM_DELNEIGH)
            report = ReadNeighbour(header, body);
        else if (header.nlmsg_type == NLMSG_ERROR)
            report = ReadError(body);
        if (report)
            reports.push_back(*report);
    });
    return reports;
}

TNeighbourVerdict ClassifyNeighbourState(std::uint16_t state) {
    // The masks are tried in order and the first match decides. STALE alone gives Probing;
    // INCOMPLETE and the bitless NUD_NONE match none and end as Pending.
    if (state & (NUD_REACHABLE | NUD_PERMANENT | NUD_NOARP))
        return TNeighbourVerdict::Answered;
    if (state & NUD_FAILED)
        return TNeighbourVerdict::Failed;
    if (state & (NUD_STALE | NUD_DELAY | NUD_PROBE))
        return TNeighbourVerdict::Probing;
    return TNeighbourVerdict::Pending;
}
