#include "platform/net/NeighbourArpService.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/SocketAddress.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

// The discard service: the datagram's only purpose is the resolution it causes.
constexpr std::uint16_t DiscardPort = 9;

int ReadNeighbourSetting(const std::string& interface, const char* name, int fallback) {
    std::ifstream file("/proc/sys/net/ipv4/neigh/" + interface + "/" + name);
    int value = 0;
    return (file >> value) && value >= 0 ? value : fallback;
}

TNeighbourTimes KernelTimes(const TNetInterface& link) {
    using namespace ArpTimings;
    const milliseconds retrans(ReadNeighbourSetting(link.Name, "retrans_time_ms",
                                                    static_cast<int>(DefaultRetransTime.count())));
    const int mcast = ReadNeighbourSetting(link.Name, "mcast_solicit", DefaultMcastSolicit);
    const int ucast = ReadNeighbourSetting(link.Name, "ucast_solicit", DefaultUcastSolicit);
    const std::chrono::seconds delay(ReadNeighbourSetting(
        link.Name, "delay_first_probe_time",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(DefaultDelayFirstProbe).count())));
    return {mcast * retrans, delay + ucast * retrans};
}

// A connected datagram socket from the interface's own address with the route pinned to that
// interface, so nothing it sends can leave through another link than the target's.
TFileDescriptor OpenPinned(const TNetInterface& link, int protocol, std::uint32_t target,
                           std::uint16_t port) {
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
    const std::uint32_t ifindex = htonl(link.Index);
    const sockaddr_in local = Ipv4SocketAddress(link.Address, 0);
    const sockaddr_in remote = Ipv4SocketAddress(target, port);
    if (!fd.Valid() ||
        setsockopt(fd.Get(), IPPROTO_IP, IP_UNICAST_IF, &ifindex, sizeof ifindex) != 0 ||
        bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd.Get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0)
        return {};
    return fd;
}

// An empty UDP datagram to a port nobody serves. With IP_RECVERR the socket hears the
// target's ICMP errors to it; where the system lets this user open an ICMP echo socket
// (net.ipv4.ping_group_range), an echo request asks the same of hosts that drop the datagram.
class TResolutionDatagram : public INeighbourDatagram {
public:
    static std::unique_ptr<INeighbourDatagram> Send(const TNetInterface& link,
                                                    std::uint32_t target);
    bool WaitForReply(TClock::time_point until) override;

private:
    TResolutionDatagram(TFileDescriptor socket, const TNetInterface& link, std::uint32_t target)
        : FSocket(std::move(socket)), FLink(link), FTarget(target), FSent(TClock::now()) {}
    void SendEcho();
    void ReadErrors();
    void ReadEchoes();

    TFileDescriptor FSocket;
    TFileDescriptor FEcho; // opened at the first wait: only addresses the cache holds need it
    const TNetInterface& FLink;
    std::uint32_t FTarget;
    TClock::time_point FSent;
    bool FEchoTried = false;
    std::uint16_t FEchoSeq = 0;
    bool FReplied = false;
};

std::unique_ptr<INeighbourDatagram> TResolutionDatagram::Send(const TNetInterface& link,
                                                              std::uint32_t target) {
    TFileDescriptor fd = OpenPinned(link, 0, target, DiscardPort);
    const int on = 1;
    if (!fd.Valid() || setsockopt(fd.Get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0 ||
        send(fd.Get(), "", 0, 0) != 0)
        return nullptr;
    return std::unique_ptr<INeighbourDatagram>(
        new TResolutionDatagram(std::move(fd), link, target));
}

void TResolutionDatagram::SendEcho() {
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.sequence = htons(++FEchoSeq); // the kernel sets the identifier and checksum
    send(FEcho.Get(), &echo, sizeof echo, 0);
}

// Only an error the target itself sent counts; our own stack's "host unreachable" after a
// failed resolution names this machine as its sender.
void TResolutionDatagram::ReadErrors() {
    for (;;) {
        char control[512];
        sockaddr_in from{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (recvmsg(FSocket.Get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
        for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
            if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(item), sizeof error);
            if (error.ee_origin != SO_EE_ORIGIN_ICMP)
                continue;
            sockaddr_in offender{};
            std::memcpy(&offender, CMSG_DATA(item) + sizeof error, sizeof offender);
            FReplied = FReplied || offender.sin_addr.s_addr == FTarget;
        }
    }
}

void TResolutionDatagram::ReadEchoes() {
    while (FEcho.Valid()) {
        std::byte reply[64];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = recvfrom(FEcho.Get(), reply, sizeof reply, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            return;
        FReplied = FReplied || (static_cast<std::size_t>(got) >= sizeof(icmphdr) &&
                                std::to_integer<int>(reply[0]) == ICMP_ECHOREPLY &&
                                from.sin_addr.s_addr == FTarget);
    }
}

bool TResolutionDatagram::WaitForReply(TClock::time_point until) {
    if (!std::exchange(FEchoTried, true)) {
        FEcho = OpenPinned(FLink, IPPROTO_ICMP, FTarget, 0);
        if (FEcho.Valid())
            SendEcho();
    }
    for (;;) {
        ReadErrors();
        ReadEchoes();
        const auto now = TClock::now();
        if (FReplied || now >= until)
            return FReplied;
        if (now >= FSent + ArpTimings::NeighbourResend) {
            // Fails with the error of a reply already queued, which the next read takes.
            send(FSocket.Get(), "", 0, 0);
            if (FEcho.Valid())
                SendEcho();
            FSent = now;
        }
        pollfd entries[] = {{FSocket.Get(), 0, 0}, {FEcho.Get(), POLLIN, 0}};
        const auto wait = std::min(until, FSent + ArpTimings::NeighbourResend) - now;
        poll(entries, FEcho.Valid() ? 2 : 1,
             static_cast<int>(std::chrono::ceil<milliseconds>(wait).count()));
    }
}

TProbeResult Failure(std::string error) {
    TProbeResult result{TProbeOutcome::Failed, std::nullopt};
    result.Error = std::move(error);
    return result;
}

// One probe's view of its neighbour entry.
class TNeighbourProbe {
public:
    TNeighbourProbe(TNeighbourMonitor& monitor, const TNeighbourSystem& system,
                    const TNetInterface& link, std::uint32_t target)
        : FMonitor(monitor), FSystem(system), FLink(link), FTarget(target),
          FTimes(system.Times(link)) {}

    TProbeResult Run();

private:
    enum class TStep { Wait, Retrigger, Done };
    TStep Consider(const TNeighbourReport& report);
    TStep Answer(const TNeighbourReport& report);
    bool Trigger();

    TNeighbourMonitor& FMonitor;
    const TNeighbourSystem& FSystem;
    const TNetInterface& FLink;
    std::uint32_t FTarget;
    TNeighbourTimes FTimes;
    std::unique_ptr<INeighbourDatagram> FDatagram;
    int FTriggers = 0;
    // Whether the entry of the latest datagram has been reported: until then a deletion or an
    // ENOENT is about the entry before it, from the same flush, and no reason to send again.
    bool FEntrySeen = false;
    std::optional<TClock::time_point> FRetriggerAt;
    TClock::time_point FFirstTrigger;
    TClock::time_point FTriggered;
    TClock::time_point FDeadline;
    TProbeResult FResult{TProbeOutcome::NotAnswered, std::nullopt};
};

bool TNeighbourProbe::Trigger() {
    FDatagram = FSystem.Trigger(FLink, FTarget);
    if (!FDatagram)
        return false;
    FTriggered = TClock::now();
    FEntrySeen = false;
    if (FTriggers++ == 0)
        FFirstTrigger = FTriggered;
    FDeadline = FTriggered + FTimes.Resolve + FTimes.Margin;
    return true;
}

TNeighbourProbe::TStep TNeighbourProbe::Consider(const TNeighbourReport& report) {
    using TKind = TNeighbourReport::TKind;
    if (report.Kind == TKind::Error) {
        if (report.Error == ENOENT)
            return FRetriggerAt ? TStep::Wait : TStep::Retrigger;
        FResult = Failure(std::string("neighbour query: ") + std::strerror(report.Error));
        return TStep::Done;
    }
    if (report.Kind == TKind::Deleted)
        return FEntrySeen && !FRetriggerAt ? TStep::Retrigger : TStep::Wait;
    FEntrySeen = true;
    switch (ClassifyNeighbourState(report.State)) {
    case TNeighbourVerdict::Answered:
        return Answer(report);
    case TNeighbourVerdict::Failed:
        // The kernel gives up only after all its solicitations; a FAILED before that is an
        // entry being removed by someone else (a cache flush), and its deletion follows.
        return TClock::now() - FTriggered >= FTimes.Resolve / 2 ? TStep::Done : TStep::Wait;
    case TNeighbourVerdict::Probing:
        // The kernel holds off its own probe for seconds; the host's reply to the datagram
        // settles it at once.
        if (FDatagram->WaitForReply(FTriggered + FTimes.ReplyWait)) {
            FResult = {TProbeOutcome::Answered, report.Mac};
            return TStep::Done;
        }
        FDeadline = std::max(FDeadline, TClock::now() + FTimes.Reconfirm + FTimes.Margin);
        return TStep::Wait;
    case TNeighbourVerdict::Pending:
        return TStep::Wait;
    }
    return TStep::Wait;
}

// A confirmation older than the first datagram was not caused by this probe: without a reply
// of the present it is an answer from the cache only, and says so with its age.
TNeighbourProbe::TStep TNeighbourProbe::Answer(const TNeighbourReport& report) {
    FResult = {TProbeOutcome::Answered, report.Mac};
    const auto now = TClock::now();
    // The kernel gives the age in whole clock ticks (10 ms); allow one.
    const auto sinceStart = std::chrono::ceil<milliseconds>(now - FFirstTrigger) + 10ms;
    if (report.ConfirmedAge && *report.ConfirmedAge <= sinceStart)
        return TStep::Done;
    if (FDatagram->WaitForReply(FTriggered + FTimes.ReplyWait))
        return TStep::Done;
    FResult.CacheAge = report.ConfirmedAge.value_or(sinceStart) +
                       std::chrono::duration_cast<milliseconds>(TClock::now() - now);
    return TStep::Done;
}

TProbeResult TNeighbourProbe::Run() {
    using TEvent = TNeighbourMonitor::TEvent;
    // In place before the datagram goes, so no notice it causes can slip past.
    TNeighbourMonitor::TWatch watch(FMonitor, FLink.Index, FTarget);
    if (!Trigger())
        return Failure(std::string("UDP datagram: ") + std::strerror(errno));
    watch.Query();
    auto nextQuery = TClock::now() + FTimes.Requery;
    for (;;) {
        const auto now = TClock::now();
        if (FRetriggerAt && now >= *FRetriggerAt) {
            FRetriggerAt.reset();
            if (!Trigger())
                return Failure(std::string("UDP datagram: ") + std::strerror(errno));
            nextQuery = now;
        }
        if (now >= FDeadline && !FRetriggerAt)
            return FResult;
        if (now >= nextQuery) {
            watch.Query();
            nextQuery = now + FTimes.Requery;
        }
        const auto until = std::min(FDeadline, nextQuery);
        const TEvent event = watch.WaitUntil(FRetriggerAt ? std::min(until, *FRetriggerAt) : until);
        switch (event.Kind) {
        case TEvent::TKind::TimedOut:
            break;
        case TEvent::TKind::Lost:
            // Notices were dropped: ask again rather than trust what was missed.
            nextQuery = now;
            break;
        case TEvent::TKind::Dead:
            return Failure(FMonitor.Error());
        case TEvent::TKind::Report:
            switch (Consider(event.Report)) {
            case TStep::Wait:
                break;
            case TStep::Done:
                return FResult;
            case TStep::Retrigger:
                // The entry went away (a cache flush running alongside): ask the kernel again.
                if (FTriggers >= ArpTimings::NeighbourMaxTriggers)
                    return FResult;
                FRetriggerAt =
                    std::max(TClock::now(), FTriggered + ArpTimings::NeighbourRetriggerGap);
                break;
            }
            break;
        }
    }
}

} // namespace

TNeighbourSystem KernelNeighbourSystem() {
    return {.Trigger = TResolutionDatagram::Send, .Times = KernelTimes};
}

TNeighbourArpService::TNeighbourArpService(TNetInterfaces interfaces,
                                           std::unique_ptr<TNeighbourMonitor> monitor,
                                           TNeighbourSystem system)
    : TArpServiceBase(std::move(interfaces)), FMonitor(std::move(monitor)),
      FSystem(std::move(system)) {
}

TResult<std::unique_ptr<TNeighbourArpService>>
TNeighbourArpService::Open(TNetInterfaces interfaces) {
    if (!TFileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)).Valid())
        return SystemError("UDP socket", errno);
    auto socket = OpenNeighbourSocket();
    if (!socket)
        return socket.Err();
    return Open(std::move(interfaces), std::move(*socket), KernelNeighbourSystem());
}

TResult<std::unique_ptr<TNeighbourArpService>>
TNeighbourArpService::Open(TNetInterfaces interfaces, std::unique_ptr<INeighbourSocket> socket,
                           TNeighbourSystem system) {
    auto monitor = TNeighbourMonitor::Open(std::move(socket));
    if (!monitor)
        return monitor.Err();
    return std::unique_ptr<TNeighbourArpService>(
        new TNeighbourArpService(std::move(interfaces), std::move(*monitor), std::move(system)));
}

TProbeResult TNeighbourArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                                               const TWorkerStop&) {
    return TNeighbourProbe(*FMonitor, FSystem, link, address).Run();
}
