#include "platform/net/ArpReplyListener.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/NetRawCapability.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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

} // namespace

std::unique_ptr<TArpReplyListener> TArpReplyListener::Open(unsigned ifindex, std::string& error) {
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
    TFileDescriptor stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid()) {
        error = Failure("eventfd");
        return nullptr;
    }
    try {
        return std::unique_ptr<TArpReplyListener>(
            new TArpReplyListener(std::move(fd), std::move(stop), ifindex));
    } catch (const std::system_error& e) {
        error = std::string("listener thread: ") + e.what();
        return nullptr;
    }
}

TArpReplyListener::TArpReplyListener(TFileDescriptor socket, TFileDescriptor stop, unsigned ifindex)
    : FSocket(std::move(socket)), FStop(std::move(stop)), FIfIndex(ifindex),
      FThread(&TArpReplyListener::Listen, this) {
}

TArpReplyListener::~TArpReplyListener() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FStop.Get(), &one, sizeof one);
    FThread.join();
}

bool TArpReplyListener::SendBroadcast(const void* frame, std::size_t length) {
    sockaddr_ll broadcast = LinkAddress(FIfIndex);
    broadcast.sll_halen = ArpProtocol::EthernetAddressLength;
    std::memset(broadcast.sll_addr, 0xff, ArpProtocol::EthernetAddressLength);
    return sendto(FSocket.Get(), frame, length, 0, reinterpret_cast<const sockaddr*>(&broadcast),
                  sizeof broadcast) == static_cast<ssize_t>(length);
}

void TArpReplyListener::Listen() {
    pollfd entries[] = {{FSocket.Get(), POLLIN, 0}, {FStop.Get(), POLLIN, 0}};
    std::byte buffer[128];
    for (;;) {
        if (poll(entries, 2, -1) < 0 && errno != EINTR)
            return;
        if (entries[1].revents)
            return;
        for (;;) {
            sockaddr_ll from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(FSocket.Get(), buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0)
                break;
            if (from.sll_pkttype == PACKET_OUTGOING)
                continue;
            const auto packet = ParseArpPacket(std::span(buffer, static_cast<std::size_t>(got)));
            if (packet && packet->Op == ArpProtocol::OpReply)
                Deliver(packet->SenderIp, packet->SenderMac);
        }
    }
}

void TArpReplyListener::Deliver(std::uint32_t sender, const TMacAddress& mac) {
    std::lock_guard guard(FLock);
    const auto [first, last] = FWaiting.equal_range(sender);
    for (auto it = first; it != last; ++it) {
        it->second->FMac = mac;
        it->second->FArrived.notify_one();
    }
}

TArpReplyListener::TExpectation::TExpectation(TArpReplyListener& listener, std::uint32_t target)
    : FListener(listener) {
    std::lock_guard guard(FListener.FLock);
    FEntry = FListener.FWaiting.emplace(target, this);
}

TArpReplyListener::TExpectation::~TExpectation() {
    std::lock_guard guard(FListener.FLock);
    FListener.FWaiting.erase(FEntry);
}

std::optional<TMacAddress>
TArpReplyListener::TExpectation::WaitUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(FListener.FLock);
    FArrived.wait_until(lock, until, [&] { return FMac.has_value(); });
    return FMac;
}
