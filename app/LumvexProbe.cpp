// lumvex-probe: the one program with cap_net_raw+p. Any user may start it, so it does only
// what a scan, a check, a watch or a wake of a directly connected network needs, DHCP on an
// interface's link (hearing it, or one DHCPDISCOVER of this machine's own) and the link's IPv6
// neighbours (finding them, checking one address, hearing them): it clears its environment,
// checks its arguments against the interfaces, opens its one packet socket with the capability
// raised for that alone, gives the capability up for good, and streams typed results to its
// caller over the socket it was given as descriptor 3. It ends when its caller goes away (the
// socket hangs up, or the parent dies).
#include "platform/base/FileDescriptor.h"
#include "platform/net/AddressCheck.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/DhcpLink.h"
#include "platform/net/DhcpServers.h"
#include "platform/net/IPv6Neighbours.h"
#include "platform/net/LinkIPv6.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/PacketArpService.h"
#include "platform/net/PacketLink.h"
#include "platform/net/ProbeHelper.h"
#include "platform/net/ProbeHelperMessages.h"
#include "platform/net/ProbeHelperRequest.h"
#include "platform/net/WakeOnLan.h"

#include <poll.h>
#include <signal.h>
#include <sys/capability.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Exit statuses: the request refused, or the probing could not be set up.
constexpr int RefusedStatus = 2;
constexpr int FailedStatus = 1;
// Frames forwarded in one go before the caller's socket is looked at again.
constexpr int WatchBatchFrames = 512;

const int Caller = ProbeHelperSocketFd;

// False when the caller has gone (it stopped reading): nothing is left to do for it, and the
// helper ends with status 0.
bool Send(const TProbeHelperMessage& message) {
    const auto frame = EncodeProbeHelperMessage(message);
    ssize_t sent;
    do
        sent = send(Caller, frame.data(), frame.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent >= 0;
}

// Until work is readable; false when the caller goes first. The caller sends nothing, so
// anything readable on its socket is its end hanging up.
bool WaitForWork(int work) {
    for (;;) {
        pollfd entries[] = {{Caller, POLLIN, 0}, {work, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0)
            continue; // EINTR
        if (entries[0].revents)
            return false;
        if (entries[1].revents)
            return true;
    }
}

// The status to end with, once the caller was told why.
int Refuse(const TError& error, int status) {
    std::fprintf(stderr, "%s\n", error.Reason.c_str());
    Send(TProbeHelperRefused{error.Code, error.Reason});
    return status;
}

// The helper's workers, each a thread started with the one stop and its eventfd. Destroying
// it stops them and joins them all, so main returns with no thread left.
class THelperWorkers {
public:
    ~THelperWorkers() {
        if (FStop.request_stop())
            SignalEventFd(FWake.Get());
    }

    bool Valid() const { return FWake.Valid(); }
    TResult<void> Start(TWorkerBody body) {
        std::lock_guard guard(FLock);
        if (FStop.stop_requested())
            return Error("the probe helper is ending");
        try {
            FThreads.emplace_back(
                [body = std::move(body), stop = TWorkerStop{FStop.get_token(), FWake.Get()}] {
                    body(stop);
                });
        } catch (const std::system_error& error) {
            return Error(std::string("no thread could be started: ") + error.what());
        }
        return {};
    }
    TStartWorker Starter() {
        return [this](TWorkerBody body) { return Start(std::move(body)); };
    }

private:
    std::stop_source FStop;
    TFileDescriptor FWake{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex FLock;
    std::vector<std::jthread> FThreads; // last: joined before the eventfd closes
};

bool CallerIsOurSocket() {
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(Caller, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

// Every capability out of every set: from here on the helper is an ordinary process holding
// one open socket.
bool DropEveryCapability() {
    cap_t none = cap_init();
    if (!none)
        return false;
    const bool cleared = cap_set_proc(none) == 0;
    cap_free(none);
    std::string ignored;
    return cleared && !NetRawCapability::Permitted(ignored);
}

// The one link opened before the capability went: whoever asks for a link gets it, once.
template <typename TLink>
std::function<TResult<std::unique_ptr<TLink>>(unsigned)> OpenedOnce(std::unique_ptr<TLink> link) {
    auto kept = std::make_shared<std::unique_ptr<TLink>>(std::move(link));
    return [kept](unsigned) -> TResult<std::unique_ptr<TLink>> {
        if (!*kept)
            return Error("the probe helper opens one socket only");
        return std::move(*kept);
    };
}

// What the probing threads found, sent from the main thread, which also sees the caller go.
template <typename TItem> class TOutbox {
public:
    bool Valid() const { return FWake.Valid(); }

    void Put(TItem item) {
        std::lock_guard guard(FLock);
        FPending.push_back(std::move(item));
        Wake();
    }
    void Close() {
        std::lock_guard guard(FLock);
        FDone = true;
        Wake();
    }

    // Sends what comes, through send (false once the caller has gone), until the run is done
    // or the caller goes; the status to end with.
    int SendAll(const std::function<bool(std::vector<TItem>&)>& send) {
        for (;;) {
            if (!WaitForWork(FWake.Get()))
                return 0;
            std::uint64_t count;
            [[maybe_unused]] const ssize_t read = ::read(FWake.Get(), &count, sizeof count);
            std::vector<TItem> taken;
            bool done;
            {
                std::lock_guard guard(FLock);
                taken.swap(FPending);
                done = FDone;
            }
            if (!send(taken))
                return 0;
            if (done) {
                Send(TProbeHelperRunDone{});
                return 0;
            }
        }
    }

private:
    void Wake() { SignalEventFd(FWake.Get()); }

    TFileDescriptor FWake{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex FLock;
    std::vector<TItem> FPending;
    bool FDone = false;
};

using TResultOutbox = TOutbox<std::pair<std::uint32_t, TProbeResult>>;

bool SendResults(std::vector<std::pair<std::uint32_t, TProbeResult>>& taken) {
    while (!taken.empty())
        if (!Send(TakeProbeResults(taken)))
            return false;
    return true;
}

// The run's handle goes first, then its workers are joined: only then the outbox, which the
// engine's thread writes to.
int RunScan(const TProbeHelperRequest& request, const TNetInterface& link,
            TArpLinkOpener openLink) {
    TResultOutbox outbox;
    THelperWorkers workers;
    if (!outbox.Valid() || !workers.Valid())
        return Refuse(SystemError("eventfd", errno), FailedStatus);
    TPacketArpService service(TNetInterfaces({link}), std::move(openLink));
    const auto run = service.StartRun(
        ProbeHelperTargets(request, link),
        {.Rate = request.Rate, .Likely = request.Likely, .StartWorker = workers.Starter()},
        [&outbox](std::uint32_t address, TProbeResult result) {
            outbox.Put({address, std::move(result)});
        },
        [&outbox] { outbox.Close(); });
    return outbox.SendAll(SendResults);
}

int RunCheck(const TProbeHelperRequest& request, const TNetInterface& link,
             TArpLinkOpener openLink) {
    TResultOutbox outbox;
    THelperWorkers workers;
    if (!outbox.Valid() || !workers.Valid())
        return Refuse(SystemError("eventfd", errno), FailedStatus);
    // A caller gone ends the check's waits through the stop.
    auto started = workers.Start([&](const TWorkerStop& stop) {
        outbox.Put({request.Address, CheckAddressOnLink(link, request.Address, openLink,
                                                        SteadyProbeClock(), stop.Token)});
        outbox.Close();
    });
    if (!started)
        return Refuse(Error("no thread for the check: " + started.Reason()), FailedStatus);
    return outbox.SendAll(SendResults);
}

// One DHCPDISCOVER from the interface's own MAC (the link is checked to have one), then each
// offer as it comes until the listening time is over or the caller goes.
// The query and the outbox go after the worker that uses them is joined.
int RunDhcpServers(const TNetInterface& link, std::unique_ptr<IDhcpLink> socket) {
    TOutbox<TDhcpOffer> outbox;
    TDhcpServerQuery query;
    query.IfIndex = link.Index;
    query.Mac = *link.Mac;
    query.OpenLink = OpenedOnce(std::move(socket));
    query.Offered = [&outbox](const TDhcpOffer& offer) { outbox.Put(offer); };
    THelperWorkers workers;
    if (!outbox.Valid() || !workers.Valid())
        return Refuse(SystemError("eventfd", errno), FailedStatus);
    auto started = workers.Start([&](const TWorkerStop& stop) {
        if (const auto asked = AskDhcpServers(query, stop); !asked)
            Send(TProbeHelperLinkDown{asked.Reason()});
        outbox.Close();
    });
    if (!started)
        return Refuse(Error("no thread for the DHCP servers: " + started.Reason()), FailedStatus);
    return outbox.SendAll([](std::vector<TDhcpOffer>& taken) {
        for (const TDhcpOffer& offer : taken)
            if (!Send(TProbeHelperDhcpOffer{offer}))
                return false;
        return true;
    });
}

// Forwards the packets waiting on the socket (an ARP link's, up to maxBytes, or a DHCP link's),
// a batch at most, each as a TPacket message; false once the caller has gone or the socket
// failed (said once), when the helper ends.
template <typename TPacket, typename TLink> bool ForwardWaiting(TLink& link, std::size_t maxBytes) {
    for (int i = 0; i < WatchBatchFrames; ++i) {
        TPacket packet;
        packet.Bytes.resize(maxBytes);
        const ssize_t got = link.Receive(packet.Bytes, packet.Origin);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Send(TProbeHelperLinkDown{SystemError("receive", errno).Reason});
            return false;
        }
        packet.Bytes.resize(static_cast<std::size_t>(got));
        if (!Send(packet))
            return false;
    }
    return true;
}

// Forwards every packet the socket receives; a failed socket is said once, and the helper ends
// with it.
template <typename TPacket, typename TLink> int ForwardPackets(TLink& link, std::size_t maxBytes) {
    while (WaitForWork(link.Fd()))
        if (!ForwardWaiting<TPacket>(link, maxBytes))
            return 0;
    return 0;
}

// The magic packet as its own frame, a few times a second apart, and once a second a request
// for the address the sleeper had; every ARP packet heard is forwarded as the watch does, until
// the caller, who knows when the sleeper answered, goes.
int RunWake(const TProbeHelperRequest& request, const TNetInterface& link, IArpLink& socket) {
    using Clock = std::chrono::steady_clock;
    const TMagicPacket magic = MagicPacket(request.WakeMac);
    auto next = Clock::now();
    for (int round = 0;; ++round) {
        if (round < WakeOnLan::Repeats && !socket.SendBroadcastOf(WakeOnLan::EtherType, magic))
            std::fprintf(stderr, "%s\n", SystemError("magic packet", errno).Reason.c_str());
        if (request.Address != 0)
            socket.SendBroadcast(BuildArpRequest(*link.Mac, link.Address, request.Address));
        next += std::chrono::seconds(1);
        for (auto now = Clock::now(); now < next; now = Clock::now()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
            pollfd entries[] = {{Caller, POLLIN, 0}, {socket.Fd(), POLLIN, 0}};
            if (poll(entries, 2, static_cast<int>(wait.count())) < 0)
                continue; // EINTR
            if (entries[0].revents)
                return 0;
            if (entries[1].revents &&
                !ForwardWaiting<TProbeHelperPacket>(socket, ProbeHelperWire::MaxPacketBytes))
                return 0;
        }
    }
}

// One round of the IPv6 finding from the interface's own addresses; what was heard goes out
// in messages that fit a frame, then the run's end. A caller gone ends the listening.
int RunFindIPv6(const TNetInterface& link, IIPv6Link& socket) {
    const auto own = OwnIPv6Addresses(link.Name);
    const TIPv6FindPlan plan{*link.Mac, own ? EchoSources(*own) : std::vector<TIPv6Address>{}};
    const auto found = FindIPv6Neighbours(socket, plan, Caller);
    for (std::size_t at = 0; at < found.size(); at += ProbeHelperWire::MaxSightings) {
        const auto end =
            found.begin() +
            static_cast<std::ptrdiff_t>(std::min(found.size(), at + ProbeHelperWire::MaxSightings));
        if (!Send(TProbeHelperSightings{{found.begin() + static_cast<std::ptrdiff_t>(at), end}}))
            return 0;
    }
    Send(TProbeHelperRunDone{});
    return 0;
}

// The duplicate-address probe of one address: the MACs that answered, then the run's end.
int RunCheckIPv6(const TNetInterface& link, const TIPv6Address& target, IIPv6Link& socket) {
    std::vector<TIPv6Sighting> answered;
    for (const TMacAddress& mac : ProbeDuplicateAddress(socket, *link.Mac, target, Caller))
        answered.push_back({mac, target});
    if (!answered.empty() && !Send(TProbeHelperSightings{answered}))
        return 0;
    Send(TProbeHelperRunDone{});
    return 0;
}

// Forwards every IPv6 sighting the link hears (probes too) until the caller goes; a failed
// socket is said once, and the helper ends with it.
int RunWatchIPv6(const TNetInterface& link, IIPv6Link& socket) {
    const auto listened =
        ListenIPv6(socket, *link.Mac, Caller, [](std::vector<TIPv6Sighting> heard) {
            for (std::size_t at = 0; at < heard.size(); at += ProbeHelperWire::MaxSightings) {
                const auto from = heard.begin() + static_cast<std::ptrdiff_t>(at);
                const auto to =
                    heard.begin() + static_cast<std::ptrdiff_t>(
                                        std::min(heard.size(), at + ProbeHelperWire::MaxSightings));
                if (!Send(TProbeHelperSightings{{from, to}}))
                    return false;
            }
            return true;
        });
    if (!listened)
        Send(TProbeHelperLinkDown{listened.Reason()});
    return 0;
}

// Once the socket is open, or could not be: the capability is given up for good and the caller
// told. The status to end with, unless the socket is open and the caller knows it.
template <typename TLink> std::optional<int> GiveUpAndTell(const TResult<TLink>& socket) {
    if (!DropEveryCapability())
        return Refuse(Error("the capability could not be given up"), FailedStatus);
    if (!socket)
        return Refuse(socket.Err(), FailedStatus);
    if (!Send(TProbeHelperReady{}))
        return 0;
    return std::nullopt;
}

// One IPv6 mode: the finding round, a duplicate-address probe, or the listening.
int RunIPv6(const TProbeHelperRequest& request, const TNetInterface& link) {
    auto socket = OpenIPv6Link(link.Index);
    if (const auto status = GiveUpAndTell(socket))
        return *status;
    switch (request.Mode) {
    case TProbeHelperMode::FindIPv6:
        return RunFindIPv6(link, **socket);
    case TProbeHelperMode::CheckIPv6:
        return RunCheckIPv6(link, request.Address6, **socket);
    default:
        return RunWatchIPv6(link, **socket);
    }
}

// DHCP's socket passes only UDP to or from its ports; nothing is sent on it but the one
// DISCOVER this program builds.
int RunDhcp(const TProbeHelperRequest& request, const TNetInterface& link) {
    auto socket = OpenDhcpLink(link.Index);
    if (const auto status = GiveUpAndTell(socket))
        return *status;
    if (request.Mode == TProbeHelperMode::DhcpListen)
        return ForwardPackets<TProbeHelperDhcpPacket>(**socket,
                                                      ProbeHelperWire::MaxDhcpPacketBytes);
    return RunDhcpServers(link, std::move(*socket));
}

} // namespace

int main(int argc, char** argv) {
    clearenv();
    // Besides the socket's hang-up: a caller killed outright takes the helper with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    NetRawCapability::DropEffective();
    if (!CallerIsOurSocket()) {
        std::fputs("lumvex-probe: lumvex and lumvex-scan start this program, with its socket as "
                   "descriptor 3\n",
                   stderr);
        return RefusedStatus;
    }
    // Nothing else of the caller's stays open here.
    close_range(ProbeHelperSocketFd + 1, ~0U, 0);
    auto request =
        ParseProbeHelperArguments(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!request)
        return Refuse(request.Err(), RefusedStatus);
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces)
        return Refuse(interfaces.Err(), FailedStatus);
    auto link = CheckProbeHelperRequest(*request, *interfaces);
    if (!link)
        return Refuse(link.Err(), RefusedStatus);
    // Raised for the socket's opening alone, in the only thread there is.
    if (request->Mode == TProbeHelperMode::DhcpListen ||
        request->Mode == TProbeHelperMode::DhcpServers)
        return RunDhcp(*request, **link);
    if (request->Mode == TProbeHelperMode::FindIPv6 ||
        request->Mode == TProbeHelperMode::CheckIPv6 ||
        request->Mode == TProbeHelperMode::WatchIPv6)
        return RunIPv6(*request, **link);
    auto socket = OpenAllArpLink((*link)->Index);
    if (const auto status = GiveUpAndTell(socket))
        return *status;
    switch (request->Mode) {
    case TProbeHelperMode::Scan:
        return RunScan(*request, **link, OpenedOnce(std::move(*socket)));
    case TProbeHelperMode::Check:
        return RunCheck(*request, **link, OpenedOnce(std::move(*socket)));
    case TProbeHelperMode::Watch:
        return ForwardPackets<TProbeHelperPacket>(**socket, ProbeHelperWire::MaxPacketBytes);
    case TProbeHelperMode::Wake:
        return RunWake(*request, **link, **socket);
    case TProbeHelperMode::DhcpListen:
    case TProbeHelperMode::DhcpServers:
    case TProbeHelperMode::FindIPv6:
    case TProbeHelperMode::CheckIPv6:
    case TProbeHelperMode::WatchIPv6:
        break;
    }
    return FailedStatus;
}
