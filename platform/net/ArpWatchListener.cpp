#include "platform/net/ArpWatchListener.h"

#include "platform/net/FileDescriptor.h"
#include "platform/net/NeighbourMonitor.h"

#include <linux/neighbour.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// A carrier lost raises no socket error: the interface's state is read this often while up.
constexpr int LinkCheckMs = 1000;
// While down, the interface is looked at this often, so that listening resumes at once.
constexpr int ReopenCheckMs = 250;
// Frames read in one go: a flood is handed over in batches instead of holding the thread.
constexpr std::size_t BatchFrames = 512;

} // namespace

unsigned RunningInterfaceIndex(const std::string& name) {
    if (name.empty() || name.size() >= IFNAMSIZ)
        return 0;
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    if (!fd.Valid() || ioctl(fd.Get(), SIOCGIFFLAGS, &request) != 0)
        return 0;
    const bool running = (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING);
    return running ? if_nametoindex(name.c_str()) : 0;
}

struct TArpWatchListener::TShared {
    TListenOptions Options;
    TListenSink Sink;
    TFileDescriptor Stop{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::atomic<bool> Stopped{false};
    // The neighbour source blocks in its socket, which is stopped from outside. Set before
    // its thread starts.
    std::unique_ptr<INeighbourSocket> Neighbours;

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
            std::string error;
            link = options.OpenLink(ifindex, error);
            if (!link) {
                // Said once; the next look may find it openable.
                if (!std::exchange(reopenFailed, true))
                    shared->Sink({TListenReport::TKind::Failed, {}, error});
                continue;
            }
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
            down = options.Interface + " is down or has no carrier";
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

void ListenToNeighbours(const std::shared_ptr<TShared>& shared, INeighbourSocket& socket,
                        unsigned ifindex) {
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        const std::ptrdiff_t got = socket.Receive(buffer);
        if (got == 0 || shared->Stopped)
            return;
        if (got == -ENOBUFS)
            continue; // notices lost: what they said is unknown, and listening goes on
        if (got < 0) {
            shared->Sink({TListenReport::TKind::Failed,
                          {},
                          std::string("neighbour notices: ") + std::strerror(int(-got))});
            return;
        }
        TListenReport report;
        for (const TNeighbourReport& entry :
             ParseNeighbourMessages(std::span(buffer.data(), static_cast<std::size_t>(got))))
            if (entry.Kind == TNeighbourReport::TKind::Entry && entry.IfIndex == ifindex &&
                entry.Address && entry.Mac && Settled(entry.State))
                report.Heard.push_back({*entry.Address, *entry.Mac});
        if (!report.Heard.empty())
            shared->Sink(std::move(report));
    }
}

} // namespace

TResult<std::unique_ptr<TArpWatchListener>> TArpWatchListener::Start(TListenOptions options,
                                                                     TListenSink sink) {
    auto shared = std::make_shared<TShared>();
    if (!shared->Stop.Valid())
        return Error(std::string("eventfd: ") + std::strerror(errno));
    const unsigned ifindex = options.InterfaceIndex(options.Interface);
    if (!ifindex)
        return Error(options.Interface + " is down or has no carrier");
    const TWatchSource source = options.Source;
    shared->Options = std::move(options);
    shared->Sink = std::move(sink);
    try {
        if (source == TWatchSource::Packets) {
            std::string error;
            auto link = shared->Options.OpenLink(ifindex, error);
            if (!link)
                return Error(error);
            std::thread([shared, link = std::move(link), ifindex]() mutable {
                ListenToPackets(shared, std::move(link), ifindex);
            }).detach();
        } else {
            auto socket = OpenNeighbourSocket();
            if (!socket)
                return socket.Err();
            INeighbourSocket& neighbours = **socket;
            shared->Neighbours = std::move(*socket);
            std::thread([shared, &neighbours, ifindex] {
                ListenToNeighbours(shared, neighbours, ifindex);
            }).detach();
        }
    } catch (const std::system_error& error) {
        return Error(std::string("no thread for the listener: ") + error.what());
    }
    return std::unique_ptr<TArpWatchListener>(new TArpWatchListener(std::move(shared), source));
}

TArpWatchListener::~TArpWatchListener() {
    FShared->Stopped = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FShared->Stop.Get(), &one, sizeof one);
    if (FShared->Neighbours)
        FShared->Neighbours->Stop();
}
