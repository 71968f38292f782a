#include "platform/net/ArpWatchListener.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/LinkMessages.h"

#include <linux/neighbour.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

// A carrier lost raises no socket error: the interface's state is read this often while up.
constexpr int LinkCheckMs = 1000;
// While down, the interface is looked at this often, so that listening resumes at once.
constexpr int ReopenCheckMs = 250;
// Frames read in one go: a flood is handed over in batches instead of holding the thread.
constexpr std::size_t BatchFrames = 512;

std::string NotRunning(const std::string& name) {
    return name + " is down or has no carrier";
}

} // namespace

unsigned RunningInterfaceIndex(const std::string& name) {
    if (name.empty() || name.size() >= IFNAMSIZ)
        return 0;
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    if (!fd.Valid() || ioctl(fd.Get(), SIOCGIFFLAGS, &request) != 0)
        return 0;
    return InterfaceRunning(static_cast<unsigned short>(request.ifr_flags))
               ? if_nametoindex(name.c_str())
               : 0;
}

struct TArpWatchListener::TShared {
    TListenOptions Options;
    TListenSink Sink;
    TFileDescriptor Stop{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::atomic<bool> Stopped{false};
    // The neighbour source blocks in its socket, which is stopped from outside. Set before
    // its thread starts.
    std::unique_ptr<INeighbourSocket> Neighbours;
    // The packet source's link as first opened: set before its thread starts, which takes it.
    std::unique_ptr<IArpLink> FirstLink;

    void RequestStop() {
        Stopped = true;
        SignalEventFd(Stop.Get());
        if (Neighbours)
            Neighbours->Stop();
    }

    // True when the wait ended by a stop request.
    bool Wait(int fd, int timeoutMs, bool& readable) const {
        pollfd entries[] = {{Stop.Get(), POLLIN, 0}, {fd, POLLIN, 0}};
        const int count = fd >= 0 ? 2 : 1;
        readable = false;
        if (poll(entries, count, timeoutMs) < 0 && errno != EINTR)
            return Stopped;
        readable = count == 2 && entries[1].revents != 0;
        return Stopped || entries[0].revents != 0;
    }
};

namespace {

using TShared = TArpWatchListener::TShared;

void ListenToPackets(const std::shared_ptr<TShared>& shared, std::unique_ptr<IArpLink> link,
                     unsigned ifindex) {
    const TListenOptions& options = shared->Options;
    bool reopenFailed = false;
    for (;;) {
        bool readable = false;
        if (!link) {
            if (shared->Wait(-1, ReopenCheckMs, readable))
                return;
            ifindex = options.InterfaceIndex(options.Interface);
            if (!ifindex)
                continue;
            auto reopened = options.OpenLink(ifindex);
            if (!reopened) {
                // Said once; the next look may find it openable.
                if (!std::exchange(reopenFailed, true))
                    shared->Sink({TListenReport::TKind::Failed, {}, reopened.Reason()});
                continue;
            }
            link = std::move(*reopened);
            reopenFailed = false;
            shared->Sink({TListenReport::TKind::LinkUp, {}, {}});
            continue;
        }
        if (shared->Wait(link->Fd(), LinkCheckMs, readable))
            return;
        std::string down;
        if (readable) {
            TListenReport report;
            const auto received = ReceiveArpReplies(
                *link,
                [&](std::uint32_t address, const TMacAddress& mac) {
                    report.Heard.push_back({address, mac});
                },
                TArpPackets::All, BatchFrames);
            if (!report.Heard.empty())
                shared->Sink(std::move(report));
            if (!received)
                down = received.Reason();
        } else if (options.InterfaceIndex(options.Interface) != ifindex) {
            down = NotRunning(options.Interface);
        }
        if (!down.empty()) {
            link.reset();
            shared->Sink({TListenReport::TKind::LinkDown, {}, down});
        }
    }
}

bool Settled(std::uint16_t state) {
    return state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT);
}

// The neighbour notices' socket carries the link notices too: the interface going down and
// coming back is said from those, as the packet source says it from its reads. The socket stays
// open throughout; only the interface's index may be new when it comes back.
class TNeighbourListening {
public:
    TNeighbourListening(const TShared& shared, INeighbourSocket& socket, unsigned ifindex)
        : FShared(shared), FSocket(socket), FIfIndex(ifindex) {}

    // Whether to go on.
    bool Take(std::ptrdiff_t got, std::span<const std::byte> datagram) {
        if (got == 0 || FShared.Stopped)
            return false;
        if (got == -ENOBUFS) {
            // Notices lost: what they said is unknown, the link's state among it, so both are
            // read again; listening goes on.
            ReadTable();
            LookAgain();
            return true;
        }
        if (got < 0) {
            FShared.Sink({TListenReport::TKind::Failed,
                          {},
                          std::string("neighbour notices: ") + std::strerror(int(-got))});
            return false;
        }
        for (const TLinkReport& link : ParseLinkMessages(datagram))
            if (link.IfIndex == FIfIndex || link.Name == FShared.Options.Interface)
                Follow(link.Running ? link.IfIndex : 0);
        TListenReport report;
        for (const TNeighbourReport& entry : ParseNeighbourMessages(datagram))
            // While down, what the kernel flushes or ages is no sighting.
            if (entry.IfIndex == FIfIndex && entry.Address && Sighting(entry) && FUp)
                report.Heard.push_back({*entry.Address, *entry.Mac});
        if (!report.Heard.empty())
            FShared.Sink(std::move(report));
        return true;
    }

    // The kernel's table as it is, so that the entries a search has just made are known: their
    // aging is then no sighting. Its answers come in as notices do.
    void ReadTable() {
        FNoticed.clear();
        FSocket.Send(BuildNeighbourDump(TableSeq));
    }

    // The interface's state read as the packet source reads it, for what no notice told:
    // a change between the first look and the socket's opening, or notices lost.
    void LookAgain() { Follow(FShared.Options.InterfaceIndex(FShared.Options.Interface)); }

private:
    // A notice is a sighting when it tells of a MAC not noticed at the address before, or of a
    // reply confirming it. With the same MAC, the other states are the kernel's own doing:
    // STALE when the reachable time runs out, DELAY and PROBE when this machine sends.
    bool Sighting(const TNeighbourReport& entry) {
        if (entry.Kind == TNeighbourReport::TKind::Deleted)
            FNoticed.erase(*entry.Address);
        if (entry.Kind != TNeighbourReport::TKind::Entry || !entry.Mac || !Settled(entry.State))
            return false;
        const auto [noticed, first] = FNoticed.try_emplace(*entry.Address, *entry.Mac);
        const bool same = !first && noticed->second == *entry.Mac;
        noticed->second = *entry.Mac;
        if (entry.Seq == TableSeq)
            return false; // the table as it was: what it holds was found already
        return !same || (entry.State & NUD_REACHABLE);
    }

    // runningIndex: the interface's index while it runs, 0 while not.
    void Follow(unsigned runningIndex) {
        if (runningIndex && runningIndex != FIfIndex) {
            FIfIndex = runningIndex;
            FNoticed.clear(); // a new interface under the old name: its entries are new
        }
        if (FUp == (runningIndex != 0))
            return;
        FUp = runningIndex != 0;
        if (FUp) {
            FShared.Sink({TListenReport::TKind::LinkUp, {}, {}});
        } else {
            FShared.Sink(
                {TListenReport::TKind::LinkDown, {}, NotRunning(FShared.Options.Interface)});
        }
    }

    // Notices carry seq 0; the table's answers this.
    static constexpr std::uint32_t TableSeq = 1;

    const TShared& FShared;
    INeighbourSocket& FSocket;
    unsigned FIfIndex;
    bool FUp = true;
    // The MAC last noticed per address; the kernel's table bounds it, and its deletions and
    // lost notices clear it.
    std::unordered_map<std::uint32_t, TMacAddress> FNoticed;
};

void ListenToNeighbours(const std::shared_ptr<TShared>& shared, INeighbourSocket& socket,
                        unsigned ifindex) {
    TNeighbourListening listening(*shared, socket, ifindex);
    listening.ReadTable();
    listening.LookAgain();
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        const std::ptrdiff_t got = socket.Receive(buffer);
        const auto datagram = std::span(buffer.data(), got > 0 ? std::size_t(got) : 0);
        if (!listening.Take(got, datagram))
            return;
    }
}

} // namespace

TResult<std::unique_ptr<TArpWatchListener>> TArpWatchListener::Start(TListenOptions options,
                                                                     TListenSink sink) {
    auto shared = std::make_shared<TShared>();
    if (!shared->Stop.Valid())
        return SystemError("eventfd", errno);
    const unsigned ifindex = options.InterfaceIndex(options.Interface);
    if (!ifindex)
        return Error(NotRunning(options.Interface));
    const TWatchSource source = options.Source;
    shared->Options = std::move(options);
    shared->Sink = std::move(sink);
    if (!shared->Options.StartWorker)
        return Error("no thread for the listener: no run to own it");
    // The thread holds only what it shares with the listener; the run's stop ends it as
    // dropping the listener does.
    TResult<void> started;
    if (source == TWatchSource::Packets) {
        auto link = shared->Options.OpenLink(ifindex);
        if (!link)
            return link.Err();
        shared->FirstLink = std::move(*link);
        started = shared->Options.StartWorker([shared, ifindex](const TWorkerStop& stop) {
            std::stop_callback wake(stop.Token, [&shared] { shared->RequestStop(); });
            ListenToPackets(shared, std::move(shared->FirstLink), ifindex);
        });
    } else {
        auto socket = shared->Options.OpenNeighbours();
        if (!socket)
            return socket.Err();
        shared->Neighbours = std::move(*socket);
        started = shared->Options.StartWorker([shared, ifindex](const TWorkerStop& stop) {
            std::stop_callback wake(stop.Token, [&shared] { shared->RequestStop(); });
            ListenToNeighbours(shared, *shared->Neighbours, ifindex);
        });
    }
    if (!started)
        return Error("no thread for the listener: " + started.Reason());
    return std::unique_ptr<TArpWatchListener>(new TArpWatchListener(std::move(shared), source));
}

TArpWatchListener::~TArpWatchListener() {
    FShared->RequestStop();
}
