#include "platform/net/UpnpNames.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/HttpReply.h"
#include "platform/net/LinkSocket.h"
#include "platform/net/SocketAddress.h"
#include "platform/net/UpnpDescription.h"
#include "platform/net/UpnpSchedule.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <string>
#include <vector>

TUpnpAnswers::TUpnpAnswers(const TDeviceQueryPlan& plan)
    : FInUse(plan.Multicast.begin(), plan.Multicast.end()) {
}

std::optional<THttpTarget> TUpnpAnswers::Take(std::uint32_t from,
                                              std::span<const std::byte> datagram) {
    // Both sets are looked at before the datagram is parsed, so strangers and repeated answers
    // cost only a lookup.
    if (!FInUse.count(from) || FAnswered.count(from))
        return std::nullopt;
    const auto location = ParseSsdpLocation(datagram);
    if (!location)
        return std::nullopt;
    auto target = ParseDescriptionUrl(*location);
    // Another address in LOCATION could send the fetch anywhere, off the link included.
    if (!target || target->Address != from)
        return std::nullopt;
    // Marked only after the checks above have passed: an answer without a usable LOCATION leaves
    // the address open, so a good answer to the second search still counts.
    FAnswered.insert(from);
    return target;
}

namespace {

using Clock = std::chrono::steady_clock;

// SSDP's default TTL of 2 would cross a router; names are asked only of the link itself.
constexpr int SearchTtl = 1;
// Room for the answers of a crowd to the group's search, which come within a second (the
// kernel takes at most its own maximum); the loop drains the socket between them.
constexpr int ReceiveBuffer = 1 << 20;
// The longest wait in poll, so that a stop request is seen soon.
constexpr auto StopSlice = std::chrono::milliseconds(50);

TFileDescriptor OpenSearchSocket(const TDeviceQueryPlan& plan) {
    TFileDescriptor fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return fd;
    const sockaddr_in local = Ipv4SocketAddress(plan.IfAddress, 0);
    if (!PinToLink(fd.Get(), plan.IfIndex, plan.IfAddress, SearchTtl) ||
        bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        fd.Reset();
    else
        (void)SetSocketInt(fd.Get(), SOL_SOCKET, SO_RCVBUF, ReceiveBuffer);
    return fd;
}

void Search(int fd, std::uint32_t to) {
    const std::string search = BuildSsdpSearch(to, SsdpProtocol::Port);
    const sockaddr_in address = Ipv4SocketAddress(to, SsdpProtocol::Port);
    // A lost search loses one answer; the second search asks again.
    (void)sendto(fd, search.data(), search.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// One description under way: connect, send the request, read the reply up to its bound.
struct TFetch {
    std::uint32_t Address = 0;
    TFileDescriptor Fd;
    std::string Request;
    // Bytes of Request already handed to the kernel. While they are fewer than its size the poll
    // loop waits for POLLOUT, afterwards for POLLIN.
    std::size_t Sent = 0;
    std::string Received;
    // Set once SO_ERROR has confirmed the connection; a fetch still connecting at the deadline is
    // left out of the final reading.
    bool Connected = false;
};

std::optional<TFetch> StartFetch(const TDeviceQueryPlan& plan, const THttpTarget& target) {
    TFetch fetch;
    fetch.Address = target.Address;
    fetch.Request = BuildHttpGet(target);
    fetch.Fd = TFileDescriptor(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fetch.Fd.Valid())
        return std::nullopt;
    // The connection leaves through the scanned interface whatever the routes say, where the
    // kernel allows it (it does unprivileged since Linux 5.7); the address is on its link.
    const int ifindex = static_cast<int>(plan.IfIndex);
    (void)setsockopt(fetch.Fd.Get(), SOL_SOCKET, SO_BINDTOIFINDEX, &ifindex, sizeof ifindex);
    const sockaddr_in local = Ipv4SocketAddress(plan.IfAddress, 0);
    const sockaddr_in remote = Ipv4SocketAddress(target.Address, target.Port);
    if (bind(fetch.Fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return std::nullopt;
    // A non-blocking connect normally reports EINPROGRESS, and Advance reads the outcome later.
    // One that succeeds at once takes the same path, as its socket polls writable in the next
    // round.
    if (connect(fetch.Fd.Get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 &&
        errno != EINPROGRESS)
        return std::nullopt;
    return fetch;
}

// Over makes the poll loop erase the fetch, whether it gave a name or failed; Going keeps it for
// another round.
enum class TStep { Going, Over };

// Once the reply is complete (or nothing more will come), its friendly name, if it has one.
TStep Finish(TFetch& fetch, bool ended, const std::function<void(const TDeviceName&)>& found) {
    const THttpReply reply = ReadHttpReply(fetch.Received, ended);
    if (reply.State == THttpReply::TState::More)
        return TStep::Going;
    if (reply.State == THttpReply::TState::Done)
        if (auto device = ParseDeviceDescription(reply.Body); device.FriendlyName) {
            TDeviceFacts facts;
            facts.UpnpDeviceType = std::move(device.DeviceType);
            facts.UpnpManufacturer = std::move(device.Manufacturer);
            facts.UpnpModelName = std::move(device.ModelName);
            found(TDeviceName{fetch.Address, TDeviceNameSource::Upnp,
                              std::move(*device.FriendlyName), std::move(facts)});
        }
    return TStep::Over;
}

// Moves a fetch on as far as its socket allows.
TStep Advance(TFetch& fetch, short events, const std::function<void(const TDeviceName&)>& found) {
    if (!fetch.Connected) {
        int error = 0;
        socklen_t length = sizeof error;
        // A pending connect shows its end, good or bad, as one of these events. SO_ERROR read any
        // earlier would be 0 and pass for success.
        if (!(events & (POLLOUT | POLLERR | POLLHUP)))
            return TStep::Going;
        if (getsockopt(fetch.Fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return TStep::Over;
        fetch.Connected = true;
    }
    // send may take only part of the request: if 120 of 200 bytes went out, the next try starts at
    // byte 120 and offers 80. Once all is sent, the same call goes on to read.
    while (fetch.Sent < fetch.Request.size()) {
        const ssize_t sent = send(fetch.Fd.Get(), fetch.Request.data() + fetch.Sent,
                                  fetch.Request.size() - fetch.Sent, MSG_NOSIGNAL);
        if (sent < 0)
            return errno == EAGAIN || errno == EINTR ? TStep::Going : TStep::Over;
        fetch.Sent += static_cast<std::size_t>(sent);
    }
    char buffer[4096];
    while (true) {
        // Asks for no more than the bound leaves: with 100 bytes to go, recv is offered 100, not
        // 4096. Room is never 0 here, because a reply that reaches MaxReply is finished below, so
        // a size of 0 means that the peer closed.
        const std::size_t room = HttpLimits::MaxReply - fetch.Received.size();
        const ssize_t size = recv(fetch.Fd.Get(), buffer, std::min(room, sizeof buffer), 0);
        // EAGAIN means that the socket is drained for now, the moment to see whether the reply is
        // already complete without waiting for the peer to close.
        if (size < 0)
            return errno == EAGAIN || errno == EINTR ? Finish(fetch, false, found) : TStep::Over;
        fetch.Received.append(buffer, static_cast<std::size_t>(size));
        if (size == 0 || fetch.Received.size() >= HttpLimits::MaxReply)
            return Finish(fetch, true, found);
    }
}

// Every datagram the search socket holds, each answer with a description queued to fetch.
void Drain(int fd, TUpnpAnswers& answers, TUpnpFetchQueue& queue) {
    std::vector<std::byte> datagram(SsdpProtocol::MaxAnswer + 1);
    while (true) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = recvfrom(fd, datagram.data(), datagram.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0)
            return;
        if (from.sin_family != AF_INET)
            continue;
        if (auto target = answers.Take(from.sin_addr.s_addr,
                                       std::span(datagram).first(static_cast<std::size_t>(size))))
            queue.Add(std::move(*target));
    }
}

} // namespace

void QueryUpnpNames(const TDeviceQueryPlan& plan, Clock::time_point deadline,
                    const std::function<void(const TDeviceName&)>& found,
                    const std::atomic<bool>& stop) {
    const TFileDescriptor search = OpenSearchSocket(plan);
    if (!search.Valid())
        return;
    TUpnpAnswers answers(plan);
    const auto answered = [&](std::uint32_t address) { return answers.Answered(address); };
    const auto start = Clock::now();
    Search(search.Get(), htonl(SsdpProtocol::Group));
    TUpnpSearches searches(plan.Unicast, start);
    bool resent = false;
    TUpnpFetchQueue queue;
    std::list<TFetch> fetches;
    while (!stop.load(std::memory_order_relaxed)) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        if (!resent && now >= start + DeviceNameTimings::Resend) {
            Search(search.Get(), htonl(SsdpProtocol::Group));
            searches.Again(answered);
            resent = true;
        }
        for (const std::uint32_t address : searches.Due(now, answered))
            Search(search.Get(), address);
        while (const auto target = queue.Next()) {
            if (auto fetch = StartFetch(plan, *target))
                fetches.push_back(std::move(*fetch));
            else
                queue.Ended();
        }
        std::vector<pollfd> fds{{search.Get(), POLLIN, 0}};
        for (const TFetch& fetch : fetches)
            fds.push_back({fetch.Fd.Get(),
                           static_cast<short>(fetch.Sent < fetch.Request.size() ? POLLOUT : POLLIN),
                           0});
        // Until the next batch of searches or the resend is due.
        auto wake = std::min(deadline, now + StopSlice);
        if (!resent)
            wake = std::min(wake, start + DeviceNameTimings::Resend);
        if (const auto next = searches.NextAt())
            wake = std::min(wake, *next);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max<decltype(wait)>(0, wait))) <= 0)
            continue;
        auto fd = fds.begin() + 1;
        for (auto fetch = fetches.begin(); fetch != fetches.end(); ++fd) {
            const bool over = fd->revents && Advance(*fetch, fd->revents, found) == TStep::Over;
            if (over)
                queue.Ended();
            fetch = over ? fetches.erase(fetch) : std::next(fetch);
        }
        if (fds[0].revents & POLLIN)
            Drain(search.Get(), answers, queue);
    }
    // Time is up: what came of each reply is all there will be.
    for (TFetch& fetch : fetches)
        if (fetch.Connected && !stop.load(std::memory_order_relaxed))
            Finish(fetch, true, found);
}
