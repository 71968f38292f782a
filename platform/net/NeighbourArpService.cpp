#include "platform/net/NeighbourArpService.h"

#include "platform/net/ArpTimings.h"
#include "platform/net/FileDescriptor.h"
#include "platform/net/NeighbourMessages.h"
#include "platform/net/SocketAddress.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The discard service: the datagram's only purpose is the resolution it causes.
constexpr std::uint16_t DiscardPort = 9;

int ReadNeighbourSetting(const std::string& interface, const char* name, int fallback) {
    std::ifstream file("/proc/sys/net/ipv4/neigh/" + interface + "/" + name);
    int value = 0;
    return (file >> value) && value >= 0 ? value : fallback;
}

// How long the kernel takes to give up on an address, with its settings for this interface.
struct TKernelTimes {
    TClock::duration Resolve;   // from no entry (or FAILED) to FAILED
    TClock::duration Reconfirm; // from STALE through DELAY and PROBE to FAILED
};

TKernelTimes KernelTimes(const std::string& interface) {
    using namespace ArpTimings;
    const milliseconds retrans(ReadNeighbourSetting(interface, "retrans_time_ms",
                                                    static_cast<int>(DefaultRetransTime.count())));
    const int mcast = ReadNeighbourSetting(interface, "mcast_solicit", DefaultMcastSolicit);
    const int ucast = ReadNeighbourSetting(interface, "ucast_solicit", DefaultUcastSolicit);
    const std::chrono::seconds delay(ReadNeighbourSetting(
        interface, "delay_first_probe_time",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(DefaultDelayFirstProbe).count())));
    return {mcast * retrans, delay + ucast * retrans};
}

TFileDescriptor OpenNeighbourMonitor() {
    TFileDescriptor fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd.Valid())
        return {};
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH;
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return {};
    return fd;
}

// Sends from the interface's own address and pins the route to that interface, so the
// datagram can only leave through the link whose subnet holds the target.
bool TriggerResolution(const TNetInterface& link, std::uint32_t target) {
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return false;
    const std::uint32_t ifindex = htonl(link.Index);
    const sockaddr_in local = Ipv4SocketAddress(link.Address, 0);
    const sockaddr_in remote = Ipv4SocketAddress(target, DiscardPort);
    return setsockopt(fd.Get(), IPPROTO_IP, IP_UNICAST_IF, &ifindex, sizeof ifindex) == 0 &&
           bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
           connect(fd.Get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 &&
           send(fd.Get(), "", 0, 0) == 0;
}

std::atomic<std::uint32_t> NextSeq{1};

bool SendQuery(int fd, std::uint32_t seq, unsigned ifindex, std::uint32_t target) {
    const auto query = BuildNeighbourQuery(seq, ifindex, target);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                  sizeof kernel) == static_cast<ssize_t>(query.size());
}

// One probe's view of its neighbour entry.
class TNeighbourWatch {
public:
    TNeighbourWatch(const TNetInterface& link, std::uint32_t target)
        : FLink(link), FTarget(target), FTimes(KernelTimes(link.Name)) {}

    TProbeResult Run();

private:
    enum class TStep { Wait, Retrigger, Done };
    TStep Consider(const TNeighbourReport& report);
    bool Trigger();
    void Query() { SendQuery(FMonitor.Get(), FSeq, FLink.Index, FTarget); }

    const TNetInterface& FLink;
    std::uint32_t FTarget;
    TKernelTimes FTimes;
    TFileDescriptor FMonitor;
    std::uint32_t FSeq = 0;
    int FTriggers = 0;
    TClock::time_point FTriggered;
    TClock::time_point FDeadline;
    TProbeResult FResult{TProbeOutcome::NotAnswered, std::nullopt};
};

bool TNeighbourWatch::Trigger() {
    ++FTriggers;
    if (!TriggerResolution(FLink, FTarget))
        return false;
    FTriggered = TClock::now();
    FDeadline = FTriggered + FTimes.Resolve + ArpTimings::NeighbourMargin;
    return true;
}

TNeighbourWatch::TStep TNeighbourWatch::Consider(const TNeighbourReport& report) {
    using TKind = TNeighbourReport::TKind;
    if (report.Kind == TKind::Error) {
        if (report.Seq != FSeq || report.Error == 0)
            return TStep::Wait;
        if (report.Error == ENOENT)
            return TStep::Retrigger;
        FResult = {TProbeOutcome::Failed, std::nullopt};
        return TStep::Done;
    }
    if (report.IfIndex != FLink.Index || report.Address != FTarget)
        return TStep::Wait;
    if (report.Kind == TKind::Deleted)
        return TStep::Retrigger;
    switch (ClassifyNeighbourState(report.State)) {
    case TNeighbourVerdict::Answered:
        FResult = {TProbeOutcome::Answered, report.Mac};
        return TStep::Done;
    case TNeighbourVerdict::Failed:
        // The kernel gives up only after all its solicitations; a FAILED before that is an
        // entry being removed by someone else (a cache flush), and its deletion follows.
        return TClock::now() - FTriggered >= FTimes.Resolve / 2 ? TStep::Done : TStep::Wait;
    case TNeighbourVerdict::Probing:
        FDeadline =
            std::max(FDeadline, TClock::now() + FTimes.Reconfirm + ArpTimings::NeighbourMargin);
        return TStep::Wait;
    case TNeighbourVerdict::Pending:
        return TStep::Wait;
    }
    return TStep::Wait;
}

TProbeResult TNeighbourWatch::Run() {
    const TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    // The datagram goes first: every state read after it, notice or answer, is the outcome of
    // this probe and not a leftover of an earlier one.
    if (!Trigger())
        return failed;
    FMonitor = OpenNeighbourMonitor();
    if (!FMonitor.Valid())
        return failed;
    FSeq = NextSeq++;
    Query();

    auto nextQuery = TClock::now() + ArpTimings::NeighbourRequery;
    std::byte buffer[8192];
    for (;;) {
        const auto now = TClock::now();
        if (now >= FDeadline)
            return FResult;
        if (now >= nextQuery) {
            FSeq = NextSeq++;
            Query();
            nextQuery = now + ArpTimings::NeighbourRequery;
        }
        const auto wait = std::min(FDeadline, nextQuery) - now;
        pollfd entry{FMonitor.Get(), POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(std::chrono::ceil<milliseconds>(wait).count())) <= 0)
            continue;
        const ssize_t got = recv(FMonitor.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            // ENOBUFS: notices were dropped; ask again rather than trust what was missed.
            if (errno == ENOBUFS)
                nextQuery = now;
            continue;
        }
        for (const TNeighbourReport& report :
             ParseNeighbourMessages(std::span(buffer, static_cast<std::size_t>(got)))) {
            const TStep step = Consider(report);
            if (step == TStep::Done)
                return FResult;
            if (step == TStep::Retrigger) {
                // The entry went away (a cache flush running alongside): ask the kernel again.
                if (FTriggers >= ArpTimings::NeighbourMaxTriggers)
                    return FResult;
                if (!Trigger())
                    return failed;
                nextQuery = TClock::now();
            }
        }
    }
}

} // namespace

bool TNeighbourArpService::Available(std::string& errorText) {
    if (!OpenNeighbourMonitor().Valid()) {
        errorText = std::string("rtnetlink socket: ") + std::strerror(errno);
        return false;
    }
    if (!TFileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)).Valid()) {
        errorText = std::string("UDP socket: ") + std::strerror(errno);
        return false;
    }
    return true;
}

TProbeResult TNeighbourArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address) {
    return TNeighbourWatch(link, address).Run();
}
