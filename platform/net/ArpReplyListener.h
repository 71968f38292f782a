#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/FileDescriptor.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// One packet socket on one interface, shared by every probe on it: probes send their requests
// through it, and a listener thread hands each ARP reply to the probes waiting for its sender.
// One socket instead of one per probe: closing hundreds of packet sockets costs the kernel a
// grace period each, which would keep an ending process alive for seconds.
class TArpReplyListener {
public:
    // Null, with the reason in error, when the socket or its thread cannot be made.
    static std::unique_ptr<TArpReplyListener> Open(unsigned ifindex, std::string& error);
    ~TArpReplyListener(); // stops the listener thread and waits for it
    TArpReplyListener(const TArpReplyListener&) = delete;
    TArpReplyListener& operator=(const TArpReplyListener&) = delete;

    // A probe's place in the listener while it waits for one address's reply.
    class TExpectation {
    public:
        TExpectation(TArpReplyListener& listener, std::uint32_t target);
        ~TExpectation();
        TExpectation(const TExpectation&) = delete;
        TExpectation& operator=(const TExpectation&) = delete;

        // The reply's hardware address, or nullopt when none came before the time.
        std::optional<TMacAddress> WaitUntil(std::chrono::steady_clock::time_point until);

    private:
        friend class TArpReplyListener;
        TArpReplyListener& FListener;
        std::multimap<std::uint32_t, TExpectation*>::iterator FEntry;
        std::condition_variable FArrived;
        std::optional<TMacAddress> FMac;
    };

    // Broadcasts one frame on the interface; false when the kernel did not take it.
    bool SendBroadcast(const void* frame, std::size_t length);

private:
    TArpReplyListener(TFileDescriptor socket, TFileDescriptor wakeUp, unsigned ifindex);
    void Listen();
    void Deliver(std::uint32_t sender, const TMacAddress& mac);

    TFileDescriptor FSocket;
    TFileDescriptor FStop; // eventfd that ends the listener thread
    unsigned FIfIndex;
    std::mutex FLock;
    std::multimap<std::uint32_t, TExpectation*> FWaiting;
    std::thread FThread;
};
