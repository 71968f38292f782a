/*
 * Runs a thread that waits on two descriptors, the DHCP link and an eventfd that asks it to stop.
 * The thread opens the link itself, reads waiting messages in batches and hands each batch that is
 * not empty to the sink. Destroying the listener signals the eventfd and joins the thread, so the
 * shared state outlives its user.
 */
#include "platform/net/DhcpListener.h"

#include "platform/base/FileDescriptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace {
// Packets read in one go: a flood is handed over in batches.
constexpr std::size_t BatchPackets = 256;
} // namespace

struct TDhcpListener::TState {
    TDhcpLinkStart Open;
    std::unique_ptr<IDhcpLink> Link;
    TDhcpSink Sink;
    TFileDescriptor Stop{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::thread Thread;

    void Run() {
        auto link = Open(Stop.Get());
        if (!link)
            return;
        Link = std::move(*link);
        for (;;) {
            pollfd entries[] = {{Stop.Get(), POLLIN, 0}, {Link->Fd(), POLLIN, 0}};
            // After EINTR both revents are zero, so neither branch below is taken and the loop
            // polls again.
            if (poll(entries, 2, -1) < 0 && errno != EINTR)
                return;
            // What reached the socket before the stop was heard before it: taken too.
            if (entries[0].revents) {
                // Takes one last batch at most: of 300 waiting packets, 44 would stay unread.
                Take();
                return;
            }
            if (entries[1].revents && !Take())
                return;
        }
    }

    // False when the link has failed.
    bool Take() {
        std::vector<TDhcpHeard> heard;
        const auto received = ReceiveDhcpMessages(
            *Link, [&](TDhcpHeard message) { heard.push_back(std::move(message)); }, BatchPackets);
        // Messages read before a link failure are still delivered, since the result is looked at
        // only afterwards.
        if (!heard.empty())
            Sink(std::move(heard));
        return received.Ok();
    }
};

TResult<std::unique_ptr<TDhcpListener>> TDhcpListener::Start(TDhcpLinkStart open, TDhcpSink sink) {
    auto state = std::make_unique<TState>();
    if (!state->Stop.Valid())
        return SystemError("eventfd", errno);
    state->Open = std::move(open);
    state->Sink = std::move(sink);
    try {
        // Started last, once the fields the thread reads are set. The raw pointer stays good when
        // the unique_ptr moves into the listener, because the state itself does not move.
        state->Thread = std::thread([raw = state.get()] { raw->Run(); });
    } catch (const std::system_error& error) {
        return Error(std::string("no thread for the DHCP listener: ") + error.what());
    }
    return std::unique_ptr<TDhcpListener>(new TDhcpListener(std::move(state)));
}

TDhcpListener::TDhcpListener(std::unique_ptr<TState> state) : FState(std::move(state)) {
}

TDhcpListener::~TDhcpListener() {
    const std::uint64_t one = 1;
    (void)!write(FState->Stop.Get(), &one, sizeof one);
    // A thread cannot join itself, so the sink must not destroy the listener that calls it.
    FState->Thread.join();
}
