#pragma once

#include "platform/base/Result.h"

#include "platform/net/NeighbourMessages.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>

// The rtnetlink socket of a neighbour monitor: the kernel's, or recorded messages in tests.
class INeighbourSocket {
public:
    virtual ~INeighbourSocket() = default;
    virtual bool Send(std::span<const std::byte> message) = 0;
    // Blocks until a datagram arrives (its length), Stop() is called (0) or the socket fails
    // (-errno). -ENOBUFS: notices were dropped, and the socket goes on.
    virtual std::ptrdiff_t Receive(std::span<std::byte> buffer) = 0;
    // Ends the Receive that blocks now and every later one; callable from any thread.
    virtual void Stop() = 0;
};

// Which notices the socket joins: a watch follows its interface going down and up as well.
enum class TNeighbourNotices { Neighbours, NeighboursAndLinks };

// A socket bound to the kernel's neighbour notices; the reason when rtnetlink cannot be opened
// here.
TResult<std::unique_ptr<INeighbourSocket>>
OpenNeighbourSocket(TNeighbourNotices notices = TNeighbourNotices::Neighbours);

// One rtnetlink socket per run, read by one thread that hands each probe the notices and
// query answers for its own entry, as the packet path's listener hands out replies.
class TNeighbourMonitor {
public:
    // The reason when the thread cannot be made.
    static TResult<std::unique_ptr<TNeighbourMonitor>>
    Open(std::unique_ptr<INeighbourSocket> socket);
    ~TNeighbourMonitor(); // stops the socket and waits for the thread
    TNeighbourMonitor(const TNeighbourMonitor&) = delete;
    TNeighbourMonitor& operator=(const TNeighbourMonitor&) = delete;

    struct TEvent {
        enum class TKind {
            TimedOut,
            Report, // a notice or query answer for the entry, or the error of its query
            Lost,   // notices were dropped: what happened to the entry is unknown
            Dead,   // the socket failed; nothing more will come
        };
        TKind Kind = TKind::TimedOut;
        TNeighbourReport Report;
    };

    // A probe's place in the monitor while it follows one neighbour entry.
    class TWatch {
    public:
        TWatch(TNeighbourMonitor& monitor, unsigned ifindex, std::uint32_t address);
        ~TWatch();
        TWatch(const TWatch&) = delete;
        TWatch& operator=(const TWatch&) = delete;

        // Asks the kernel for the entry; its answer or error comes as a Report.
        bool Query();
        TEvent WaitUntil(std::chrono::steady_clock::time_point until);

    private:
        friend class TNeighbourMonitor;
        TNeighbourMonitor& FMonitor;
        unsigned FIfIndex;
        std::uint32_t FAddress;
        std::multimap<std::pair<unsigned, std::uint32_t>, TWatch*>::iterator FEntry;
        std::uint32_t FSeq = 0; // of the latest query; under the monitor's lock
        std::condition_variable FChanged;
        std::deque<TNeighbourReport> FReports;
        bool FLost = false;
    };

    // Why the socket failed, once a watch has seen Dead.
    std::string Error() const;

private:
    explicit TNeighbourMonitor(std::unique_ptr<INeighbourSocket> socket);
    void Run();
    void Deliver(const TNeighbourReport& report);
    void MarkAll(bool dead);

    std::unique_ptr<INeighbourSocket> FSocket;
    mutable std::mutex FLock;
    std::multimap<std::pair<unsigned, std::uint32_t>, TWatch*> FWatches;
    std::map<std::uint32_t, TWatch*> FBySeq;
    std::uint32_t FNextSeq = 1;
    bool FDead = false;
    std::string FError;
    std::thread FThread;
};
