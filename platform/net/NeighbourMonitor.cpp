/*
 * Follows neighbour entries for many probes over one rtnetlink socket. A single thread blocks in
 * Receive, parses the datagram and queues its reports on the watches concerned: entries by
 * interface and address, errors by the sequence number of the query. A probe creates a TWatch, may
 * call Query, and takes the results one at a time from WaitUntil. The two maps, the queues and the
 * flags are shared between the threads and guarded by FLock. A watch refers to its monitor and
 * must be destroyed before it.
 */
#include "platform/net/NeighbourMonitor.h"

#include "platform/base/FileDescriptor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

// Pairs the socket with an eventfd, so that a thread blocked in poll can be woken from another
// one.
class TNetlinkSocket : public INeighbourSocket {
public:
    TNetlinkSocket(TFileDescriptor socket, TFileDescriptor stop)
        : FSocket(std::move(socket)), FStop(std::move(stop)) {}

    bool Send(std::span<const std::byte> message) override {
        // A zero nl_pid addresses the kernel itself.
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        return sendto(FSocket.Get(), message.data(), message.size(), 0,
                      reinterpret_cast<const sockaddr*>(&kernel),
                      sizeof kernel) == static_cast<ssize_t>(message.size());
    }

    std::ptrdiff_t Receive(std::span<std::byte> buffer) override {
        pollfd entries[] = {{FSocket.Get(), POLLIN, 0}, {FStop.Get(), POLLIN, 0}};
        for (;;) {
            if (poll(entries, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return -errno;
            }
            // Checked before the data, so a stop wins over datagrams still queued. The eventfd is
            // not read here and stays readable, which makes later calls return 0 too.
            if (entries[1].revents)
                return 0;
            // Must not block: after a wake-up with nothing to read, a blocking recv would wait
            // where Stop cannot reach it. EAGAIN goes back to poll instead.
            const ssize_t got = recv(FSocket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got > 0)
                return got;
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                return -errno;
        }
    }

    void Stop() override { SignalEventFd(FStop.Get()); }

private:
    TFileDescriptor FSocket;
    TFileDescriptor FStop;
};

} // namespace

TResult<std::unique_ptr<INeighbourSocket>> OpenNeighbourSocket(TNeighbourNotices notices) {
    TFileDescriptor fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!fd.Valid())
        return SystemError("rtnetlink socket", errno);
    // All 254 entries change within a few milliseconds of each other; a larger queue keeps
    // the burst whole (an unprivileged process gets what the system's maximum allows).
    const int queue = 1 << 20;
    // A refusal is no reason to give up: with a smaller queue, overflow shows up as ENOBUFS, which
    // the monitor reports as Lost.
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Groups are joined by the bind below, so notices queue up from then on, before any thread
    // reads them.
    local.nl_groups = RTMGRP_NEIGH;
    if (notices == TNeighbourNotices::NeighboursAndLinks)
        local.nl_groups |= RTMGRP_LINK;
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return SystemError("bind rtnetlink socket", errno);
    TFileDescriptor stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid())
        return SystemError("eventfd", errno);
    return std::unique_ptr<INeighbourSocket>(
        std::make_unique<TNetlinkSocket>(std::move(fd), std::move(stop)));
}

TResult<std::unique_ptr<TNeighbourMonitor>>
TNeighbourMonitor::Open(std::unique_ptr<INeighbourSocket> socket) {
    std::unique_ptr<TNeighbourMonitor> monitor(new TNeighbourMonitor(std::move(socket)));
    try {
        // The thread keeps the raw pointer. That holds when the unique_ptr is moved to the caller,
        // since the object itself stays where it is.
        monitor->FThread = std::thread(&TNeighbourMonitor::Run, monitor.get());
    } catch (const std::system_error& e) {
        return ::Error(std::string("neighbour monitor thread: ") + e.what());
    }
    return monitor;
}

TNeighbourMonitor::TNeighbourMonitor(std::unique_ptr<INeighbourSocket> socket)
    : FSocket(std::move(socket)) {
}

TNeighbourMonitor::~TNeighbourMonitor() {
    // Stop has to come before join, or Run would stay blocked in Receive. The thread is not
    // joinable when Open failed to start it.
    FSocket->Stop();
    if (FThread.joinable())
        FThread.join();
}

std::string TNeighbourMonitor::Error() const {
    std::lock_guard guard(FLock);
    return FError;
}

void TNeighbourMonitor::Run() {
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        const std::ptrdiff_t got = FSocket->Receive(buffer);
        if (got == 0)
            return;
        // The dropped notices could have concerned any entry, so the loss is flagged on every
        // watch and reading goes on.
        if (got == -ENOBUFS) {
            MarkAll(false);
            continue;
        }
        if (got < 0) {
            {
                // The reason is stored before MarkAll sets FDead, so a probe that sees Dead finds
                // it in Error(). The inner scope releases FLock, which MarkAll takes again and
                // which is not recursive.
                std::lock_guard guard(FLock);
                FError = SystemError("rtnetlink receive", static_cast<int>(-got)).Reason;
            }
            MarkAll(true);
            return;
        }
        const auto reports =
            ParseNeighbourMessages(std::span(buffer.data(), static_cast<std::size_t>(got)));
        std::lock_guard guard(FLock);
        for (const TNeighbourReport& report : reports)
            Deliver(report);
    }
}

// Under FLock.
void TNeighbourMonitor::Deliver(const TNeighbourReport& report) {
    if (report.Kind == TNeighbourReport::TKind::Error) {
        if (report.Error == 0)
            return;
        // No match means the watch is gone or has sent a newer query; the late error is then
        // dropped.
        if (auto it = FBySeq.find(report.Seq); it != FBySeq.end()) {
            it->second->FReports.push_back(report);
            it->second->FChanged.notify_one();
        }
        return;
    }
    if (!report.Address)
        return;
    // Several watches may follow the same entry, and each gets its own copy of the report.
    const auto [first, last] = FWatches.equal_range({report.IfIndex, *report.Address});
    for (auto it = first; it != last; ++it) {
        it->second->FReports.push_back(report);
        it->second->FChanged.notify_one();
    }
}

void TNeighbourMonitor::MarkAll(bool dead) {
    std::lock_guard guard(FLock);
    // Once set it stays set, and it lives in the monitor so that a watch created after the failure
    // learns of it as well.
    FDead = FDead || dead;
    for (auto& [key, watch] : FWatches) {
        watch->FLost = true;
        watch->FChanged.notify_one();
    }
}

TNeighbourMonitor::TWatch::TWatch(TNeighbourMonitor& monitor, unsigned ifindex,
                                  std::uint32_t address)
    : FMonitor(monitor), FIfIndex(ifindex), FAddress(address) {
    // Reports are queued from here on, so a watch made before the kernel is prompted misses no
    // notice that is delivered.
    std::lock_guard guard(FMonitor.FLock);
    FEntry = FMonitor.FWatches.emplace(std::pair(ifindex, address), this);
}

TNeighbourMonitor::TWatch::~TWatch() {
    // Deliver uses the watch pointers under this lock, so none is left in the maps once it is
    // released. FSeq is 0 if no query was made, which matches nothing because numbering starts at
    // 1.
    std::lock_guard guard(FMonitor.FLock);
    FMonitor.FWatches.erase(FEntry);
    FMonitor.FBySeq.erase(FSeq);
}

bool TNeighbourMonitor::TWatch::Query() {
    std::uint32_t seq = 0;
    {
        std::lock_guard guard(FMonitor.FLock);
        FMonitor.FBySeq.erase(FSeq);
        FSeq = seq = FMonitor.FNextSeq++;
        // Registered before sending, as the reader thread may receive the error before Send
        // returns. The send itself runs without the lock and does not hold up delivery.
        FMonitor.FBySeq[seq] = this;
    }
    return FMonitor.FSocket->Send(BuildNeighbourQuery(seq, FIfIndex, FAddress));
}

TNeighbourMonitor::TEvent
TNeighbourMonitor::TWatch::WaitUntil(std::chrono::steady_clock::time_point until) {
    using TKind = TEvent::TKind;
    std::unique_lock lock(FMonitor.FLock);
    // The condition is checked before sleeping, so a report queued earlier returns at once, even
    // when the deadline has passed.
    FChanged.wait_until(lock, until, [&] { return !FReports.empty() || FLost || FMonitor.FDead; });
    // Queued reports go first, even after a failure. With two reports and then a loss, successive
    // calls give Report, Report, Lost.
    if (!FReports.empty()) {
        TEvent event{TKind::Report, FReports.front()};
        FReports.pop_front();
        return event;
    }
    if (FMonitor.FDead)
        return {TKind::Dead, {}};
    // Cleared on reading, so losses since the last Lost event are told once; Dead above is not
    // cleared and repeats.
    if (std::exchange(FLost, false))
        return {TKind::Lost, {}};
    return {TKind::TimedOut, {}};
}
