#include "platform/net/PacketLink.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/FileDescriptor.h"
#include "platform/net/NetRawCapability.h"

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

// Passes ARP replies only; requests and everything else stay in the kernel.
bool AttachReplyFilter(int fd) {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, ArpProtocol::OpOffset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ArpProtocol::OpReply, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// Room for the replies of a whole round while its requests are still going out: a full /24
// answers within a millisecond, and the kernel counts each reply at about 830 bytes, so 253 of
// them fill the default buffer (208 KiB). The kernel caps the size at net.core.rmem_max; a
// smaller buffer is no reason to fail.
constexpr int ReceiveBufferBytes = 4 << 20;

std::string Failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

class TPacketLink : public IArpLink {
public:
    TPacketLink(TFileDescriptor socket, unsigned ifindex)
        : FSocket(std::move(socket)), FIfIndex(ifindex) {}

    int Fd() const override { return FSocket.Get(); }

    ssize_t Receive(std::span<std::byte> buffer, bool& outgoing) override {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = recvfrom(FSocket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        outgoing = got >= 0 && from.sll_pkttype == PACKET_OUTGOING;
        return got;
    }

    bool SendBroadcast(std::span<const std::byte> frame) override { return Send(frame, 0); }
    bool TrySendBroadcast(std::span<const std::byte> frame) override {
        return Send(frame, MSG_DONTWAIT);
    }

private:
    bool Send(std::span<const std::byte> frame, int flags) {
        sockaddr_ll broadcast = LinkAddress(FIfIndex);
        broadcast.sll_halen = ArpProtocol::EthernetAddressLength;
        std::memset(broadcast.sll_addr, 0xff, ArpProtocol::EthernetAddressLength);
        return sendto(FSocket.Get(), frame.data(), frame.size(), flags,
                      reinterpret_cast<const sockaddr*>(&broadcast),
                      sizeof broadcast) == static_cast<ssize_t>(frame.size());
    }

    TFileDescriptor FSocket;
    unsigned FIfIndex;
};

} // namespace

std::unique_ptr<IArpLink> OpenPacketLink(unsigned ifindex, std::string& error) {
    // Opened with protocol 0 the socket receives nothing, so no frame gets past before the
    // filter is attached; bind then sets the protocol and the one interface.
    TFileDescriptor fd;
    {
        TNetRawRaised raised;
        fd = TFileDescriptor(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    }
    if (!fd.Valid()) {
        error = Failure("packet socket");
        return nullptr;
    }
    if (!AttachReplyFilter(fd.Get())) {
        error = Failure("reply filter");
        return nullptr;
    }
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes);
    const sockaddr_ll address = LinkAddress(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = Failure("bind packet socket");
        return nullptr;
    }
    return std::make_unique<TPacketLink>(std::move(fd), ifindex);
}

TResult<void>
ReceiveArpReplies(IArpLink& link,
                  const std::function<void(std::uint32_t, const TMacAddress&)>& deliver) {
    std::byte buffer[128];
    for (;;) {
        bool outgoing = false;
        const ssize_t got = link.Receive(buffer, outgoing);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return {};
            if (errno == EINTR)
                continue;
            // A pending socket error: the interface went down.
            return Error(std::string("receive: ") + std::strerror(errno));
        }
        if (outgoing)
            continue; // this machine's own replies to others
        const auto packet = ParseArpPacket(std::span(buffer, static_cast<std::size_t>(got)));
        if (packet && packet->Op == ArpProtocol::OpReply)
            deliver(packet->SenderIp, packet->SenderMac);
    }
}
