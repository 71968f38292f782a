#include "platform/net/PacketLink.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/NetRawCapability.h"
#include "platform/net/ReadFrames.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

sockaddr_ll LinkAddress(unsigned ifindex) {
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ARP);
    address.sll_ifindex = static_cast<int>(ifindex);
    return address;
}

// Passes ARP replies only, or every ARP packet; everything else stays in the kernel.
bool AttachReplyFilter(int fd, TArpPackets packets) {
    sock_filter all[] = {BPF_STMT(BPF_RET | BPF_K, 0xffff)};
    sock_filter replies[] = {
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, ArpProtocol::OpOffset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ArpProtocol::OpReply, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program = packets == TArpPackets::All
                             ? sock_fprog{static_cast<unsigned short>(std::size(all)), all}
                             : sock_fprog{static_cast<unsigned short>(std::size(replies)), replies};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// Room for the replies of a whole round while its requests are still going out: a full /24
// answers within a millisecond, and the kernel counts each reply at about 830 bytes, so 253 of
// them fill the default buffer (208 KiB). The kernel caps the size at net.core.rmem_max; a
// smaller buffer is no reason to fail.
constexpr int ReceiveBufferBytes = 4 << 20;

class TPacketLink : public IArpLink {
public:
    TPacketLink(TFileDescriptor socket, unsigned ifindex)
        : FSocket(std::move(socket)), FIfIndex(ifindex) {}

    int Fd() const override { return FSocket.Get(); }

    ssize_t Receive(std::span<std::byte> buffer, TFrameOrigin& origin) override {
        sockaddr_ll from{};
        iovec data{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(tpacket_auxdata))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(FSocket.Get(), &message, MSG_DONTWAIT);
        if (got < 0)
            return got;
        origin = {};
        origin.Outgoing = from.sll_pkttype == PACKET_OUTGOING;
        origin.OtherHost = from.sll_pkttype == PACKET_OTHERHOST;
        // The kernel takes the 802.1Q tag off before the frame reaches a socket bound to ARP;
        // only the auxiliary data still says which VLAN it came from.
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_PACKET || c->cmsg_type != PACKET_AUXDATA ||
                c->cmsg_len < CMSG_LEN(sizeof(tpacket_auxdata)))
                continue;
            tpacket_auxdata aux;
            std::memcpy(&aux, CMSG_DATA(c), sizeof aux);
            if (aux.tp_status & TP_STATUS_VLAN_VALID)
                origin.VlanId = aux.tp_vlan_tci & 0x0fff;
        }
        return got;
    }

    bool SendBroadcast(std::span<const std::byte> frame) override {
        return Send(frame, 0, Broadcast);
    }
    bool TrySendBroadcast(std::span<const std::byte> frame) override {
        return Send(frame, MSG_DONTWAIT, Broadcast);
    }
    bool SendTo(std::span<const std::byte> frame, const TMacAddress& station) override {
        return Send(frame, 0, station);
    }
    // A datagram packet socket sends each frame with the protocol its address names.
    bool SendBroadcastOf(std::uint16_t etherType, std::span<const std::byte> payload) override {
        return Send(payload, 0, Broadcast, etherType);
    }

private:
    static constexpr TMacAddress Broadcast{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

    bool Send(std::span<const std::byte> frame, int flags, const TMacAddress& to,
              std::uint16_t etherType = ETH_P_ARP) {
        sockaddr_ll destination = LinkAddress(FIfIndex);
        destination.sll_protocol = htons(etherType);
        destination.sll_halen = ArpProtocol::EthernetAddressLength;
        std::memcpy(destination.sll_addr, to.data(), ArpProtocol::EthernetAddressLength);
        return sendto(FSocket.Get(), frame.data(), frame.size(), flags,
                      reinterpret_cast<const sockaddr*>(&destination),
                      sizeof destination) == static_cast<ssize_t>(frame.size());
    }

    TFileDescriptor FSocket;
    unsigned FIfIndex;
};

} // namespace

namespace {
TResult<std::unique_ptr<IArpLink>> OpenLink(unsigned ifindex, TArpPackets packets) {
    // Opened with protocol 0 the socket receives nothing, so no frame gets past before the
    // filter is attached; bind then sets the protocol and the one interface.
    TFileDescriptor fd;
    {
        TNetRawRaised raised;
        fd = TFileDescriptor(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    }
    if (!fd.Valid()) {
        return SystemError("packet socket", errno);
    }
    if (!AttachReplyFilter(fd.Get(), packets)) {
        return SystemError("reply filter", errno);
    }
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes);
    const int withAuxData = 1;
    if (setsockopt(fd.Get(), SOL_PACKET, PACKET_AUXDATA, &withAuxData, sizeof withAuxData) != 0) {
        return SystemError("packet auxiliary data", errno);
    }
    const sockaddr_ll address = LinkAddress(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return SystemError("bind packet socket", errno);
    }
    return std::unique_ptr<IArpLink>(std::make_unique<TPacketLink>(std::move(fd), ifindex));
}
} // namespace

TResult<std::unique_ptr<IArpLink>> OpenPacketLink(unsigned ifindex) {
    return OpenLink(ifindex, TArpPackets::Replies);
}

TResult<std::unique_ptr<IArpLink>> OpenAllArpLink(unsigned ifindex) {
    return OpenLink(ifindex, TArpPackets::All);
}

TResult<void>
ReceiveArpReplies(IArpLink& link,
                  const std::function<void(std::uint32_t, const TMacAddress&)>& deliver,
                  TArpPackets packets, std::size_t most) {
    return ReceiveArpPackets(
        link,
        [&](const TArpPacket& packet) {
            if (IsDeviceMac(packet.SenderMac) &&
                (packet.Op == ArpProtocol::OpReply || packets == TArpPackets::All))
                deliver(packet.SenderIp, packet.SenderMac);
        },
        most);
}

TResult<void> ReceiveArpPackets(IArpLink& link,
                                const std::function<void(const TArpPacket&)>& deliver,
                                std::size_t most) {
    std::byte buffer[128];
    TFrameOrigin origin;
    return ReadFrames(
        most, [&] { return link.Receive(buffer, origin); },
        [&](std::size_t got) {
            // This machine's own replies to others; replies meant for another station; replies
            // on another VLAN, whose addresses are another network's even where they look like
            // ours.
            if (origin.Outgoing || origin.OtherHost || (origin.VlanId && *origin.VlanId != 0))
                return;
            if (const auto packet = ParseArpPacket(std::span(buffer, got)))
                deliver(*packet);
        });
}
