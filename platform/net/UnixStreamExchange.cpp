/*
 * Sends a request over a non-blocking UNIX stream socket and collects the answer. A single
 * deadline, fixed at the start, bounds the sending and the receiving together, so a server that
 * trickles bytes cannot prolong the exchange. Both loops wait in poll first and then move as many
 * bytes as the socket takes or gives.
 */
#include "platform/net/UnixStreamExchange.h"

#include "platform/base/FileDescriptor.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace {

using TClock = std::chrono::steady_clock;

// Waits for events on fd until the deadline; false when the time is up.
TResult<bool> WaitFor(int fd, short events, TClock::time_point deadline) {
    for (;;) {
        // Rounded up, so that a last 0.4 ms is waited for as 1 ms instead of counting as time up.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        // An error or hang-up also makes poll return a positive count; the send or recv that
        // follows then tells what happened.
        if (ready > 0)
            return true;
        // After a signal or an expired wait the loop goes round and works out the time left anew.
        if (ready < 0 && errno != EINTR)
            return SystemError("poll", errno);
    }
}

} // namespace

TResult<std::string> ExchangeOverUnixSocket(const std::string& path, std::string_view request,
                                            const TUnixExchange& exchange) {
    const auto deadline = TClock::now() + exchange.Timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too: the zeroed last byte has to remain as the
    // terminator.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return Error(path + ": not a socket path");
    std::memcpy(address.sun_path, path.data(), path.size());
    TFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid())
        return SystemError("socket", errno);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS)
        return SystemError(path, errno);
    const auto timedOut = [&] { return Error(path + ": no answer in time"); };
    for (std::size_t sent = 0; sent < request.size();) {
        const auto ready = WaitFor(socket.Get(), POLLOUT, deadline);
        if (!ready)
            return ready.Err();
        if (!*ready)
            return timedOut();
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that could end the process.
        const ssize_t wrote =
            ::send(socket.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno != EAGAIN && errno != EINTR)
            return SystemError(path, errno);
        sent += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
    std::string answer;
    char buffer[64 * 1024];
    for (;;) {
        const auto ready = WaitFor(socket.Get(), POLLIN, deadline);
        if (!ready)
            return ready.Err();
        if (!*ready)
            return timedOut();
        const ssize_t got = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        // The server's close ends the answer, which may be empty; Complete is not consulted then.
        if (got == 0)
            return answer;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return SystemError(path, errno);
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        // Checked before Complete, so an answer over the bound is an error even if this read
        // completed it.
        if (answer.size() > exchange.MaxAnswer)
            return Error(path + ": an answer larger than " +
                         std::to_string(exchange.MaxAnswer / (1024 * 1024)) + " MiB");
        if (exchange.Complete && exchange.Complete(answer))
            return answer;
    }
}
