#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"
#include "platform/net/NeighbourMonitor.h"
#include "platform/net/OpenArpService.h"
#include "platform/net/PacketLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where a watch hears its network from: every ARP packet on the link (needs CAP_NET_RAW, in
// this process or in the probe helper), or the kernel's neighbour notices, which only tell
// what this machine's own traffic resolves.
enum class TWatchSource { Packets, Neighbours };

// One sender heard: address in network byte order.
struct TArpHeard {
    std::uint32_t Address = 0;
    TMacAddress Mac{};
};

// What the listener's thread hands over; Heard in order of arrival.
struct TListenReport {
    enum class TKind { Heard, LinkDown, LinkUp, Failed };
    TKind Kind = TKind::Heard;
    std::vector<TArpHeard> Heard;
    std::string Reason; // LinkDown, Failed: why
};
// Called on the listener's thread, possibly once more after the listener was dropped: it must
// stay safe to call (posting to a window that may be gone is).
using TListenSink = std::function<void(TListenReport)>;

// The interface's state by name, as the kernel has it now: its index when it is up and has a
// carrier, 0 when not (or when there is no such interface).
unsigned RunningInterfaceIndex(const std::string& name);

struct TListenOptions {
    std::string Interface;
    TWatchSource Source = TWatchSource::Packets;
    // Test seams: how the link or the neighbour notices are opened and how the interface's
    // state is read.
    TArpLinkOpener OpenLink = OpenWatchArpLink;
    std::function<TResult<std::unique_ptr<INeighbourSocket>>()> OpenNeighbours = [] {
        return OpenNeighbourSocket(TNeighbourNotices::NeighboursAndLinks);
    };
    std::function<unsigned(const std::string&)> InterfaceIndex = RunningInterfaceIndex;
    // Starts the listener's thread: the run it belongs to stops it and waits for it.
    TStartWorker StartWorker;
};

// Listens to ARP on one interface and sends nothing. A thread of its own reports every batch
// of senders, the link going down (the packets it would have heard meanwhile are not there to
// hear) and coming back (reopened), until the listener is dropped or its run stops. Dropping
// it never waits: the thread ends a moment later, and its run waits for it.
class TArpWatchListener {
public:
    // The reason when the first opening fails.
    static TResult<std::unique_ptr<TArpWatchListener>> Start(TListenOptions options,
                                                             TListenSink sink);
    ~TArpWatchListener();
    TArpWatchListener(const TArpWatchListener&) = delete;
    TArpWatchListener& operator=(const TArpWatchListener&) = delete;

    TWatchSource Source() const { return FSource; }

    struct TShared;

private:
    TArpWatchListener(std::shared_ptr<TShared> shared, TWatchSource source)
        : FShared(std::move(shared)), FSource(source) {}
    std::shared_ptr<TShared> FShared;
    TWatchSource FSource;
};
