/*
 * Sends ARP requests at set times from a socket opened for a single probe and waits for the
 * target's reply until a deadline. ProbeOnLink gets the socket from OpenReplySocket and then
 * loops: send if one is due, read what is queued, sleep in WaitReadable until the next event. It
 * ends as Answered with the MAC, as NotAnswered after silence, or as Failed when the socket could
 * not be set up or no request got out. Available tries the same socket call beforehand to learn
 * whether it is permitted.
 */
#include "platform/PacketArpService.h"

#include "platform/ArpFrame.h"
#include "platform/ArpTimings.h"
#include "platform/FileDescriptor.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using TClock = std::chrono::steady_clock;

// Serves both as the address to bind to and as the base of the broadcast destination; the fields
// not set here stay zero.
sockaddr_ll LinkAddress(unsigned ifindex) {
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ARP);
    address.sll_ifindex = static_cast<int>(ifindex);
    return address;
}

// Passes ARP replies whose sender protocol address is the target; everything else stays in
// the kernel.
bool AttachReplyFilter(int fd, std::uint32_t target) {
    // Offsets count from the ARP header, since a SOCK_DGRAM packet socket hides the Ethernet one.
    // The last two numbers of a jump are the instructions to skip when true and when false: a
    // packet that is no reply skips 3, one from another sender skips 1, and both land on the final
    // return 0, which drops it. BPF loads words in host order, hence ntohl on the target.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, ArpProtocol::OpOffset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ArpProtocol::OpReply, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArpProtocol::SenderIpOffset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ntohl(target), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// Opened with protocol 0 the socket receives nothing, so no frame gets past before the filter
// is attached; bind then sets the protocol and the one interface.
TFileDescriptor OpenReplySocket(unsigned ifindex, std::uint32_t target) {
    TFileDescriptor fd(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid() || !AttachReplyFilter(fd.Get(), target))
        return {};
    const sockaddr_ll address = LinkAddress(ifindex);
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

// Reads what is queued; a reply from the target gives its hardware address.
std::optional<TMacAddress> ReadReply(int fd, std::uint32_t target) {
    // An ARP packet for IPv4 over Ethernet has 28 bytes, or 46 with the padding of a minimum
    // frame, so it fits whole.
    std::byte buffer[128];
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Covers the empty queue, which MSG_DONTWAIT reports as an error, as well as real errors;
        // the caller goes on until its deadline.
        if (got < 0)
            return std::nullopt;
        // Skips frames this host sent itself, so that they cannot pass for the target's answer.
        if (from.sll_pkttype == PACKET_OUTGOING)
            continue;
        const auto packet = ParseArpPacket(std::span(buffer, static_cast<std::size_t>(got)));
        if (packet && packet->Op == ArpProtocol::OpReply && packet->SenderIp == target)
            return packet->SenderMac;
    }
}

void WaitReadable(int fd, TClock::duration timeout) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    // timespec wants whole seconds and the rest apart: 1.25 s becomes 1 and 250,000,000.
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000),
                        static_cast<long>(ns % 1'000'000'000)};
    pollfd entry{fd, POLLIN, 0};
    // The result is not needed: after a packet, a timeout or a signal, the caller's loop looks at
    // the socket and the clock again.
    ppoll(&entry, 1, &wait, nullptr);
}

} // namespace

bool TPacketArpService::Available(std::string& errorText) {
    TFileDescriptor fd(socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        errorText = std::string("packet socket: ") + std::strerror(errno);
    return fd.Valid();
}

TProbeResult TPacketArpService::ProbeOnLink(const TNetInterface& link, std::uint32_t address) {
    const TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    TFileDescriptor fd = OpenReplySocket(link.Index, address);
    if (!fd.Valid())
        return failed;

    // link.Mac must hold a value here, as it goes into the request.
    const TArpFrameBytes request = BuildArpRequest(*link.Mac, link.Address, address);
    sockaddr_ll broadcast = LinkAddress(link.Index);
    // The kernel builds the Ethernet header from this address, so the length and the all-ones
    // broadcast MAC must be set before sendto.
    broadcast.sll_halen = ArpProtocol::EthernetAddressLength;
    std::memset(broadcast.sll_addr, 0xff, ArpProtocol::EthernetAddressLength);

    const auto start = TClock::now();
    const auto deadline = start + ArpTimings::FastReplyDeadline;
    std::size_t sent = 0;
    bool anySent = false;
    for (;;) {
        // One clock reading serves the whole pass, so the queue is still read once after the
        // deadline before the probe gives up.
        const auto now = TClock::now();
        if (sent < ArpTimings::FastSendTimes.size() &&
            now >= start + ArpTimings::FastSendTimes[sent]) {
            // A failed send (a full queue under a burst) is just one lost try.
            anySent |= sendto(fd.Get(), request.data(), request.size(), 0,
                              reinterpret_cast<const sockaddr*>(&broadcast),
                              sizeof broadcast) == static_cast<ssize_t>(request.size());
            ++sent;
            // Back to the top, so overdue sends go out before any reading or sleeping.
            continue;
        }
        if (auto mac = ReadReply(fd.Get(), address))
            return {TProbeOutcome::Answered, mac};
        if (now >= deadline)
            break;
        auto wakeUp = deadline;
        if (sent < ArpTimings::FastSendTimes.size())
            wakeUp = std::min(wakeUp, start + ArpTimings::FastSendTimes[sent]);
        // Positive at this point: a send that was due or a passed deadline has already left this
        // pass.
        WaitReadable(fd.Get(), wakeUp - now);
    }
    // Silence counts as an answer only if at least one request really went out.
    if (!anySent)
        return failed;
    return {TProbeOutcome::NotAnswered, std::nullopt};
}
