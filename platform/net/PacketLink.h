#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/net/ArpFrame.h"

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Where a received frame came from, as the packet socket tells it.
struct TFrameOrigin {
    bool Outgoing = false;  // this machine sent it
    bool OtherHost = false; // addressed to another station's MAC (a promiscuous or flooding link)
    // The 802.1Q tag it carried; none for an untagged frame. VID 0 is a priority tag only.
    std::optional<std::uint16_t> VlanId;
};

// What the ARP reply listener needs of its packet socket, so that recorded frames can stand
// in for the wire.
class IArpLink {
public:
    virtual ~IArpLink() = default;
    // Polled for POLLIN: readable when a frame waits or the link has failed. POLLOUT: the send
    // queue has room.
    virtual int Fd() const = 0;
    // Takes one frame without blocking, as recvfrom does: its length, or -1 with errno
    // (EAGAIN when none waits), and where it came from.
    virtual ssize_t Receive(std::span<std::byte> buffer, TFrameOrigin& origin) = 0;
    // Broadcasts one frame on the link; false, with errno, when it was not taken.
    virtual bool SendBroadcast(std::span<const std::byte> frame) = 0;
    // The same without waiting for room: false with EAGAIN (the socket's queue is full) or
    // ENOBUFS (the interface's queue is) when the frame could go a moment later.
    virtual bool TrySendBroadcast(std::span<const std::byte> frame) = 0;
    // Sends one frame to one station's MAC alone; false, with errno, when it was not taken
    // (EOPNOTSUPP where the link cannot address a station).
    virtual bool SendTo(std::span<const std::byte> frame, const TMacAddress& station) {
        (void)frame, (void)station;
        errno = EOPNOTSUPP;
        return false;
    }
    // Broadcasts a frame of another EtherType (a Wake-on-LAN packet) on the same link; a link
    // that cannot says so with EOPNOTSUPP.
    virtual bool SendBroadcastOf(std::uint16_t etherType, std::span<const std::byte> payload) {
        (void)etherType;
        (void)payload;
        errno = EOPNOTSUPP;
        return false;
    }
};

// Which ARP packets a link hands over: replies only, or requests as well (a device that only
// announces itself says so in requests).
enum class TArpPackets { Replies, All };

// A packet socket on one interface that receives ARP replies only; the reason (a system
// error) when it cannot be opened.
TResult<std::unique_ptr<IArpLink>> OpenPacketLink(unsigned ifindex);
// The same receiving every ARP packet, requests too.
TResult<std::unique_ptr<IArpLink>> OpenAllArpLink(unsigned ifindex);

// Opens the link of one interface (by index): one of the above, or recorded frames in tests.
using TArpLinkOpener = std::function<TResult<std::unique_ptr<IArpLink>>(unsigned ifindex)>;

// Hands every ARP reply waiting on link to deliver (sender address, sender MAC), until none
// waits or most frames were read (a flood must not hold the reader forever). Frames this
// machine sent, frames for another station, frames of another VLAN than the link's own and
// anything that is not a whole ARP reply are skipped. An error when the
// link has failed: what it would hear from now on says nothing trustworthy.
TResult<void>
ReceiveArpReplies(IArpLink& link,
                  const std::function<void(std::uint32_t, const TMacAddress&)>& deliver,
                  TArpPackets packets = TArpPackets::Replies, std::size_t most = SIZE_MAX);
// The same, handing over every whole ARP packet of the link's own station and VLAN as it
// came, requests and replies, whatever their sender.
TResult<void> ReceiveArpPackets(IArpLink& link,
                                const std::function<void(const TArpPacket&)>& deliver,
                                std::size_t most = SIZE_MAX);
