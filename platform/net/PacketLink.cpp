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

    bool SendBroadcast(std::span<const std::byte> frame) override {
        sockaddr_ll broadcast = LinkAddress(FIfIndex);
        broadcast.sll_halen = ArpProtocol::EthernetAddressLength;
        std::memset(broadcast.sll_addr, 0xff, ArpProtocol::EthernetAddressLength);
        return sendto(FSocket.Get(), frame.data(), frame.size(), 0,
                      reinterpret_cast<const sockaddr*>(&broadcast),
                      sizeof broadcast) == static_cast<ssize_t>(frame.size());
    }

private:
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
    const sockaddr_ll address = LinkAddress(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = Failure("bind packet socket");
        return nullptr;
    }
    return std::make_unique<TPacketLink>(std::move(fd), ifindex);
}
