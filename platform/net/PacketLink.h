#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>

// What the ARP reply listener needs of its packet socket, so that recorded frames can stand
// in for the wire.
class IArpLink {
public:
    virtual ~IArpLink() = default;
    // Polled for POLLIN: readable when a frame waits or the link has failed.
    virtual int Fd() const = 0;
    // Takes one frame without blocking, as recvfrom does: its length, or -1 with errno
    // (EAGAIN when none waits). outgoing: a frame this machine sent.
    virtual ssize_t Receive(std::span<std::byte> buffer, bool& outgoing) = 0;
    // Broadcasts one frame on the link; false, with errno, when it was not taken.
    virtual bool SendBroadcast(std::span<const std::byte> frame) = 0;
};

// A packet socket on one interface that receives ARP replies only. Null, with the reason in
// error, when it cannot be opened.
std::unique_ptr<IArpLink> OpenPacketLink(unsigned ifindex, std::string& error);
