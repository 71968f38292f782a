#pragma once

#include "platform/base/FileDescriptor.h"
#include "platform/base/MacAddress.h"
#include "platform/net/PacketLink.h"
#include "platform/net/ProbeClock.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// One packet socket on one interface, shared by every probe on it: probes send their requests
// through it, and a listener thread hands each ARP reply to the probes waiting for its sender.
// One socket instead of one per probe: closing hundreds of packet sockets costs the kernel a
// grace period each, which would keep an ending process alive for seconds.
class TArpReplyListener {
public:
    // Null, with the reason in error, when the listener thread cannot be made.
    // packets: what counts as an answer from an address (any packet it sent, or its replies).
    static std::unique_ptr<TArpReplyListener> Start(std::unique_ptr<IArpLink> link,
                                                    IProbeClock& clock, std::string& error,
                                                    TArpPackets packets = TArpPackets::Replies);
    ~TArpReplyListener(); // stops the listener thread and waits for it
    TArpReplyListener(const TArpReplyListener&) = delete;
    TArpReplyListener& operator=(const TArpReplyListener&) = delete;

    // A probe's place in the listener while it waits for one address's replies.
    class TExpectation {
    public:
        TExpectation(TArpReplyListener& listener, std::uint32_t target);
        ~TExpectation();
        TExpectation(const TExpectation&) = delete;
        TExpectation& operator=(const TExpectation&) = delete;

        // Waits until the time of the listener's clock, taking every reply that comes. False,
        // at once, when the listener has died or stop is requested, with the reason in error.
        bool WaitUntil(IProbeClock::TTime until, std::string& error,
                       const std::stop_token& stop = {});
        // The different hardware addresses that answered so far, in the order they came.
        std::vector<TMacAddress> Macs() const;

    private:
        friend class TArpReplyListener;
        TArpReplyListener& FListener;
        std::multimap<std::uint32_t, TExpectation*>::iterator FEntry;
        std::condition_variable FDied;
        std::vector<TMacAddress> FMacs;
    };

    // Broadcasts one frame on the interface; false, with errno, when it was not taken.
    bool SendBroadcast(std::span<const std::byte> frame);
    // Sends one frame to one station alone; false, with errno, when it was not taken.
    bool SendTo(std::span<const std::byte> frame, const TMacAddress& station);
    IProbeClock& Clock() const { return FClock; }

private:
    TArpReplyListener(std::unique_ptr<IArpLink> link, IProbeClock& clock, TFileDescriptor stop,
                      TArpPackets packets);
    void Listen();
    // The reason the listener stops, or empty when it may go on.
    std::string ReceiveAll();
    void Deliver(std::uint32_t sender, const TMacAddress& mac);
    void Die(std::string reason);

    std::unique_ptr<IArpLink> FLink;
    IProbeClock& FClock;
    TArpPackets FPackets;
    TFileDescriptor FStop; // eventfd that ends the listener thread
    mutable std::mutex FLock;
    std::multimap<std::uint32_t, TExpectation*> FWaiting;
    std::string FDeath; // why the listener stopped receiving; empty while it works
    std::thread FThread;
};
