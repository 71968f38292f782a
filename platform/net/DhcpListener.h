#pragma once

#include "platform/base/Result.h"
#include "platform/net/DhcpLink.h"

#include <functional>
#include <memory>
#include <vector>

// Called on the listener's thread with each batch of messages heard, in order of arrival.
using TDhcpSink = std::function<void(std::vector<TDhcpHeard>)>;

// Listens to DHCP on one interface and sends nothing: what clients broadcast (DISCOVER,
// REQUEST) and what servers broadcast back. A thread of its own hands every batch to the sink
// until the listener is dropped; dropping it stops that thread and waits for it, which is
// never longer than one batch (or than a link's start, which the stop ends too). A link that fails
// ends the listening: what it would hear then is not there to hear, and the addresses it said
// nothing of stay as they were.
class TDhcpListener {
public:
    // Opens the link on its own thread and listens on it; the reason when no thread can be had.
    // A link that cannot be opened is one that hears nothing.
    static TResult<std::unique_ptr<TDhcpListener>> Start(TDhcpLinkStart open, TDhcpSink sink);
    ~TDhcpListener();
    TDhcpListener(const TDhcpListener&) = delete;
    TDhcpListener& operator=(const TDhcpListener&) = delete;

    struct TState;

private:
    explicit TDhcpListener(std::unique_ptr<TState> state);
    std::unique_ptr<TState> FState;
};
