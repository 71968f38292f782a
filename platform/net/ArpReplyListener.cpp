/*
 * Runs one thread that polls a link and a stop eventfd, and files the sender of each ARP packet it
 * takes with the expectations registered for that address. A probe creates its expectation before
 * it sends, because a reply with no expectation registered is dropped, then waits and reads the
 * collected addresses. One mutex guards the registrations, the collected addresses and the death
 * reason. Once receiving fails, the listener stays dead and later waits fail at once.
 */
#include "platform/net/ArpReplyListener.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

std::unique_ptr<TArpReplyListener> TArpReplyListener::Start(std::unique_ptr<IArpLink> link,
                                                            IProbeClock& clock, std::string& error,
                                                            TArpPackets packets) {
    TFileDescriptor stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid()) {
        error = std::string("eventfd: ") + std::strerror(errno);
        return nullptr;
    }
    try {
        // The thread starts inside the constructor, so a failure to create it surfaces here as
        // std::system_error.
        return std::unique_ptr<TArpReplyListener>(
            new TArpReplyListener(std::move(link), clock, std::move(stop), packets));
    } catch (const std::system_error& e) {
        error = std::string("listener thread: ") + e.what();
        return nullptr;
    }
}

// The thread member is declared last, so the link, eventfd and lock that Listen uses exist before
// it runs.
TArpReplyListener::TArpReplyListener(std::unique_ptr<IArpLink> link, IProbeClock& clock,
                                     TFileDescriptor stop, TArpPackets packets)
    : FLink(std::move(link)), FClock(clock), FPackets(packets), FStop(std::move(stop)),
      FThread(&TArpReplyListener::Listen, this) {
}

TArpReplyListener::~TArpReplyListener() {
    // The poll has no timeout, so this signal is what wakes an idle thread; without it the join
    // could block forever.
    SignalEventFd(FStop.Get());
    FThread.join();
}

bool TArpReplyListener::SendBroadcast(std::span<const std::byte> frame) {
    return FLink->SendBroadcast(frame);
}

bool TArpReplyListener::SendTo(std::span<const std::byte> frame, const TMacAddress& station) {
    return FLink->SendTo(frame, station);
}

void TArpReplyListener::Listen() {
    pollfd entries[] = {{FLink->Fd(), POLLIN, 0}, {FStop.Get(), POLLIN, 0}};
    for (;;) {
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Die(std::string("poll: ") + std::strerror(errno));
        }
        // Stop is checked before the socket, so pending packets do not delay the end.
        if (entries[1].revents)
            return;
        if (entries[0].revents & POLLNVAL)
            return Die("poll: the socket is not open");
        if (std::string reason = ReceiveAll(); !reason.empty())
            return Die(std::move(reason));
    }
}

std::string TArpReplyListener::ReceiveAll() {
    // A failed link ends the listener: what it would hear from now on says nothing
    // trustworthy about this run.
    const TResult<void> received = ReceiveArpReplies(
        *FLink, [this](std::uint32_t sender, const TMacAddress& mac) { Deliver(sender, mac); },
        FPackets);
    return received ? std::string() : received.Reason();
}

void TArpReplyListener::Deliver(std::uint32_t sender, const TMacAddress& mac) {
    std::lock_guard guard(FLock);
    // Several probes may wait for one address, and each gets the reply. Replies from A, B, A leave
    // A, B.
    const auto [first, last] = FWaiting.equal_range(sender);
    for (auto it = first; it != last; ++it) {
        auto& macs = it->second->FMacs;
        if (std::find(macs.begin(), macs.end(), mac) != macs.end())
            continue; // a repeat
        macs.push_back(mac);
    }
}

void TArpReplyListener::Die(std::string reason) {
    std::lock_guard guard(FLock);
    FDeath = "the ARP reply listener stopped: " + std::move(reason);
    for (const auto& waiting : FWaiting)
        waiting.second->FDied.notify_one();
}

TArpReplyListener::TExpectation::TExpectation(TArpReplyListener& listener, std::uint32_t target)
    : FListener(listener) {
    std::lock_guard guard(FListener.FLock);
    FEntry = FListener.FWaiting.emplace(target, this);
}

TArpReplyListener::TExpectation::~TExpectation() {
    std::lock_guard guard(FListener.FLock);
    // Erased under the lock, so Deliver and Die never reach a destroyed expectation.
    FListener.FWaiting.erase(FEntry);
}

bool TArpReplyListener::TExpectation::WaitUntil(IProbeClock::TTime until, std::string& error,
                                                const std::stop_token& stop) {
    // Made before the lock is taken: it runs at once when the stop came already.
    std::stop_callback wake(stop, [this] {
        std::lock_guard guard(FListener.FLock);
        FDied.notify_one();
    });
    // Declared after the callback, so it unlocks first on return: the callback's destructor waits
    // for a running callback, which needs this lock.
    std::unique_lock lock(FListener.FLock);
    // Replies do not end the wait, so a second owner can still be heard.
    while (FListener.FDeath.empty() && !stop.stop_requested() && FListener.FClock.Now() < until)
        FListener.FClock.WaitUntil(FDied, lock, until);
    // A death reason takes precedence over a stop.
    error = FListener.FDeath.empty() && stop.stop_requested() ? "stopped" : FListener.FDeath;
    return error.empty();
}

std::vector<TMacAddress> TArpReplyListener::TExpectation::Macs() const {
    std::lock_guard guard(FListener.FLock);
    return FMacs;
}
