/*
 * Reads and sends DHCP packets on one interface through a Linux packet socket. Opening creates the
 * socket, attaches a kernel filter and binds it, in that order; the link object then owns the
 * descriptor. Received packets pass three checks on their way to the caller: the kernel filter by
 * destination port, the port pair after UDP parsing, and the DHCP parser. Whatever fails one of
 * the last two is dropped without an error.
 */
#include "platform/net/DhcpLink.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/ReadFrames.h"
#include "platform/net/UdpDatagram.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace DhcpProtocol;

// Serves both binding and sending. When binding, the protocol and index limit what is received to
// IPv4 on this interface; when sending, they give the frame's type and the interface it leaves by.
sockaddr_ll LinkAddress(unsigned ifindex) {
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_IP);
    address.sll_ifindex = static_cast<int>(ifindex);
    return address;
}

// Passes unfragmented UDP whose destination port is 67 or 68; the rest of the link's IPv4
// traffic stays in the kernel. Offsets count from the IP header (a SOCK_DGRAM socket).
bool AttachDhcpFilter(int fd) {
    // Jump counts are relative to the next instruction, so adding or removing one means
    // recounting. Counting from 0, a packet that is not UDP skips 7 from instruction 1 and lands
    // on 9, the final return of 0; a fragment skips 5 from instruction 3 to the same place. The
    // mask 0x3fff covers the more-fragments bit and the 13-bit offset. With a 20-byte IP header X
    // is 20, and the destination port is read at byte 22.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9), // protocol
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, UdpProtocol::IpProtocolUdp, 0, 7),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6), // flags and fragment offset
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x3fff, 5, 0),
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0), // X = the IP header's length
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),  // the UDP destination port
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ServerPort, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ClientPort, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    // The kernel copies the program during setsockopt, so the array may live on the stack.
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
}

class TPacketDhcpLink : public IDhcpLink {
public:
    TPacketDhcpLink(TFileDescriptor socket, unsigned ifindex)
        : FSocket(std::move(socket)), FIfIndex(ifindex) {}

    int Fd() const override { return FSocket.Get(); }

    ssize_t Receive(std::span<std::byte> buffer, TDhcpFrameOrigin& origin) override {
        sockaddr_ll from{};
        socklen_t length = sizeof from;
        // The socket itself is in blocking mode; this flag alone makes the read return at once,
        // with EAGAIN when nothing waits.
        const ssize_t got = recvfrom(FSocket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return got;
        // Cleared for each packet because the caller reuses one origin: without this, a sender
        // address of another length would leave the previous packet's MAC in place.
        origin = {};
        origin.Outgoing = from.sll_pkttype == PACKET_OUTGOING;
        if (from.sll_halen == origin.Source.size())
            std::memcpy(origin.Source.data(), from.sll_addr, origin.Source.size());
        return got;
    }

    bool SendBroadcast(std::span<const std::byte> packet) override {
        // A SOCK_DGRAM packet socket has the kernel write the Ethernet header from this address,
        // so packet must begin at its IP header.
        sockaddr_ll broadcast = LinkAddress(FIfIndex);
        broadcast.sll_halen = EthernetAddressLength;
        std::memset(broadcast.sll_addr, 0xff, EthernetAddressLength);
        return sendto(FSocket.Get(), packet.data(), packet.size(), 0,
                      reinterpret_cast<const sockaddr*>(&broadcast),
                      sizeof broadcast) == static_cast<ssize_t>(packet.size());
    }

private:
    TFileDescriptor FSocket;
    unsigned FIfIndex;
};

} // namespace

TResult<std::unique_ptr<IDhcpLink>> OpenDhcpLink(unsigned ifindex) {
    // Opened with protocol 0 the socket receives nothing until bound, so no frame gets past
    // before the filter is attached.
    TFileDescriptor fd;
    {
        // The inner block limits how long the capability is raised: attaching the filter and
        // binding come after it and do not need it.
        TNetRawRaised raised;
        fd = TFileDescriptor(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    }
    if (!fd.Valid())
        return SystemError("packet socket", errno);
    if (!AttachDhcpFilter(fd.Get()))
        return SystemError("DHCP filter", errno);
    const sockaddr_ll address = LinkAddress(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return SystemError("bind packet socket", errno);
    return std::unique_ptr<IDhcpLink>(std::make_unique<TPacketDhcpLink>(std::move(fd), ifindex));
}

TResult<void> ReceiveDhcpMessages(IDhcpLink& link, const std::function<void(TDhcpHeard)>& deliver,
                                  std::size_t most) {
    // An Ethernet frame's payload at most; a longer packet is cut and fails its length check.
    std::byte buffer[1500];
    TDhcpFrameOrigin origin;
    return ReadFrames(
        most, [&] { return link.Receive(buffer, origin); },
        [&](std::size_t got) {
            if (origin.Outgoing)
                return;
            const auto datagram = ParseUdpDatagram(std::span(buffer, got));
            // The kernel filter looks at the destination port alone, so the source is checked
            // here. A packet from port 67 to port 67, for example, passes the filter and is
            // dropped at this point.
            if (!datagram ||
                !((datagram->SourcePort == ClientPort && datagram->DestinationPort == ServerPort) ||
                  (datagram->SourcePort == ServerPort && datagram->DestinationPort == ClientPort)))
                return;
            if (auto message = ParseDhcpMessage(datagram->Payload))
                deliver({std::move(*message), origin.Source, datagram->Source});
        });
}
