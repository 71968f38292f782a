/*
 * Reads one interface's state from the kernel and puts into words why a link is down or was lost.
 * A run can take one report at its start and another at its end; comparing them also reveals an
 * outage that was over before the second. Reading uses a short-lived netlink socket with a bounded
 * wait, and the link message parser decodes the reply.
 */
#include "platform/net/LinkState.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/NetlinkWire.h"

#include <linux/if.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A link message holds its statistics and, for some devices, much more: room for any.
constexpr std::size_t ReplyBytes = 64 * 1024;

// Null means the state gives no reason to call the link down; LinkDownReason relies on that.
const char* OperStateText(std::uint8_t state) {
    switch (state) {
    case IF_OPER_NOTPRESENT:
        return "not present";
    case IF_OPER_DOWN:
        return "operationally down";
    case IF_OPER_LOWERLAYERDOWN:
        return "its lower layer is down";
    case IF_OPER_TESTING:
        return "testing";
    case IF_OPER_DORMANT:
        return "dormant";
    default:
        return nullptr;
    }
}

// The error the kernel answered instead of the link, if it did.
int ReplyError(std::span<const std::byte> bytes) {
    // The kernel sends errno values negated: -19 becomes 19, which strerror can name. 0 stands for
    // no error found.
    int error = 0;
    netlink::ForEachMessage(bytes, [&](const nlmsghdr& header, std::span<const std::byte> body) {
        if (header.nlmsg_type == NLMSG_ERROR && body.size() >= sizeof(nlmsgerr))
            error = -netlink::ReadStruct<nlmsgerr>(body).error;
    });
    return error;
}

std::string Named(const TLinkReport& link) {
    return link.Name.empty() ? "interface " + std::to_string(link.IfIndex) : link.Name;
}

} // namespace

std::optional<std::string> LinkDownReason(const TLinkReport& link) {
    // The tests go from the broadest cause to the narrowest: an interface that is switched off
    // usually lacks a carrier too, and being off is the more useful reason.
    if (!(link.Flags & IFF_UP))
        return Named(link) + " is down";
    if (!(link.Flags & IFF_LOWER_UP))
        return Named(link) + " has no carrier";
    // Up and unknown are both operational: many virtual devices never say more than unknown.
    if (const char* state = OperStateText(link.OperState))
        return Named(link) + " is down (" + state + ")";
    return std::nullopt;
}

std::optional<std::string> LinkLostReason(const TLinkReport& start, const TLinkReport& end) {
    if (auto down = LinkDownReason(end))
        return down;
    // Catches a link that is up at both ends of the run but dropped in between: a count of 4 at
    // the start and 6 at the end means changes took place. If either report lacks the count, no
    // loss is claimed.
    if (start.CarrierChanges && end.CarrierChanges && *start.CarrierChanges != *end.CarrierChanges)
        return Named(end) + " lost its carrier during the run (no carrier for a while)";
    return std::nullopt;
}

TResult<TLinkReport> ReadLinkState(unsigned ifindex) {
    const std::string what = "the state of interface " + std::to_string(ifindex);
    TFileDescriptor fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd.Valid())
        return Error(what + ": rtnetlink socket: " + std::strerror(errno));
    // The kernel answers at once; the bound only keeps a broken socket from hanging a run.
    const timeval bound{1, 0};
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // Header and body lie together as one message. The zeroed start leaves the fields not set
    // below at 0.
    struct {
        nlmsghdr Header;
        ifinfomsg Info;
    } request{};
    request.Header.nlmsg_len = sizeof request;
    request.Header.nlmsg_type = RTM_GETLINK;
    // Without a dump flag this asks for a single link, the one named by ifi_index, so one recv is
    // enough.
    request.Header.nlmsg_flags = NLM_F_REQUEST;
    request.Header.nlmsg_seq = 1;
    request.Info.ifi_family = AF_UNSPEC;
    request.Info.ifi_index = static_cast<int>(ifindex);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd.Get(), &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof request))
        return Error(what + ": " + std::strerror(errno));
    std::vector<std::byte> reply(ReplyBytes);
    const ssize_t got = recv(fd.Get(), reply.data(), reply.size(), 0);
    if (got < 0)
        return Error(what + ": " + std::strerror(errno));
    const std::span<const std::byte> bytes(reply.data(), static_cast<std::size_t>(got));
    // The index is compared so that a message about another interface is not taken for the answer.
    for (TLinkReport& link : ParseLinkMessages(bytes))
        if (link.IfIndex == ifindex)
            return std::move(link);
    // Reached when the datagram holds no report for this interface: it is searched again for an
    // error message. A timeout does not come here, as recv has already failed above.
    const int error = ReplyError(bytes);
    return Error(what + ": " + (error ? std::strerror(error) : "no answer"));
}
