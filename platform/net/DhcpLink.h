#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/net/DhcpMessage.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// Where a received frame came from, as the packet socket tells it.
struct TDhcpFrameOrigin {
    TMacAddress Source{};  // the Ethernet sender: a server's own MAC for its offer
    bool Outgoing = false; // this machine sent it
};

// What DHCP needs of its link: IPv4 packets of UDP to or from ports 67 and 68 on one
// interface, and one broadcast sent. Recorded frames stand in for the wire in tests; a
// privileged helper may stand in for the socket.
class IDhcpLink {
public:
    virtual ~IDhcpLink() = default;
    // Polled for POLLIN: readable when a packet waits or the link has failed.
    virtual int Fd() const = 0;
    // Takes one IPv4 packet without blocking: its length, or -1 with errno (EAGAIN when none
    // waits), and where it came from.
    virtual ssize_t Receive(std::span<std::byte> buffer, TDhcpFrameOrigin& origin) = 0;
    // Sends one IPv4 packet to the link's broadcast MAC; false, with errno, when not taken.
    virtual bool SendBroadcast(std::span<const std::byte> packet) = 0;
};

// A packet socket on one interface that receives only UDP to or from the DHCP ports (a filter
// in the kernel); it needs CAP_NET_RAW, raised in the calling thread only while it opens.
TResult<std::unique_ptr<IDhcpLink>> OpenDhcpLink(unsigned ifindex);

using TDhcpLinkOpener = std::function<TResult<std::unique_ptr<IDhcpLink>>(unsigned ifindex)>;

// Opens a link on a listener's thread: a wait it makes (a helper's start) ends early, with an
// error, once stop (an eventfd, or -1 for none) turns readable.
using TDhcpLinkStart = std::function<TResult<std::unique_ptr<IDhcpLink>>(int stop)>;
// How a run that holds no capability hears DHCP on the interface of that name: at once the
// reason it cannot, else how its listener opens the link (see ProbeHelperDhcp.h).
using TNamedDhcpLinkOpener = std::function<TResult<TDhcpLinkStart>(const std::string& interface)>;

// One DHCP message heard, with who put it on the link (addresses in network byte order).
struct TDhcpHeard {
    TDhcpMessage Message;
    TMacAddress From{};
    std::uint32_t SourceAddress = 0; // of the IPv4 packet: 0.0.0.0 from a client without one
};

// Hands every DHCP message waiting on link to deliver, until none waits or most packets were
// read. This machine's own packets and anything that is not a whole DHCP message between the
// DHCP ports are skipped. An error when the link has failed.
TResult<void> ReceiveDhcpMessages(IDhcpLink& link, const std::function<void(TDhcpHeard)>& deliver,
                                  std::size_t most = SIZE_MAX);
