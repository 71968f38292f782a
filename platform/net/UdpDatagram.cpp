/*
 * Takes UDP datagrams out of raw IPv4 packets and builds such packets. Parsing checks each length
 * before the bytes it covers are read, and returns a payload that points into the caller's packet,
 * which must outlive it. Building fills a zeroed buffer, and writes each checksum only after the
 * bytes it covers.
 */
#include "platform/net/UdpDatagram.h"

#include <cstring>

namespace {

using namespace UdpProtocol;

// Big-endian, as on the wire; the caller makes sure that offset + 1 is within bytes.
std::uint16_t Read16(std::span<const std::byte> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[offset]) << 8 |
                                      std::to_integer<unsigned>(bytes[offset + 1]));
}

void Write16(std::vector<std::byte>& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = std::byte(value >> 8);
    bytes[offset + 1] = std::byte(value & 0xff);
}

// The ones' complement sum of RFC 1071, folded; an odd last byte is padded with zero.
std::uint32_t Sum(std::span<const std::byte> bytes, std::uint32_t sum = 0) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += Read16(bytes, i);
    if (bytes.size() % 2)
        sum += std::to_integer<std::uint32_t>(bytes.back()) << 8;
    // Returned with its carries still in the upper half, so that it can seed a further sum; Fold
    // brings them in.
    return sum;
}

// One round may leave a new carry, hence the loop: 0x2ffff becomes 0x10001, then 0x0002, and the
// complement 0xfffd is returned.
std::uint16_t Fold(std::uint32_t sum) {
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

constexpr std::uint16_t FragmentMask = 0x3fff; // "more fragments" and the fragment offset

} // namespace

std::optional<TUdpDatagram> ParseUdpDatagram(std::span<const std::byte> packet) {
    if (packet.size() < IpHeaderLength)
        return std::nullopt;
    const unsigned first = std::to_integer<unsigned>(packet[0]);
    // The low four bits count words of four bytes: 0x45 gives 20, 0x46 gives 24 with one word of
    // options.
    const std::size_t headerLength = (first & 0x0f) * 4u;
    const std::size_t totalLength = Read16(packet, 2);
    // With totalLength at least headerLength and at most the packet's size, the subtraction and
    // the subspan below stay in range.
    if (first >> 4 != 4 || headerLength < IpHeaderLength || totalLength < headerLength ||
        totalLength > packet.size() || (Read16(packet, 6) & FragmentMask) != 0 ||
        std::to_integer<std::uint8_t>(packet[9]) != IpProtocolUdp)
        return std::nullopt;
    const auto udp = packet.subspan(headerLength, totalLength - headerLength);
    if (udp.size() < UdpHeaderLength)
        return std::nullopt;
    const std::size_t udpLength = Read16(udp, 4);
    // A UDP length shorter than the IP payload is accepted, and the bytes beyond it are left out
    // of Payload.
    if (udpLength < UdpHeaderLength || udpLength > udp.size())
        return std::nullopt;
    TUdpDatagram datagram;
    std::memcpy(&datagram.Source, packet.data() + 12, 4);
    std::memcpy(&datagram.Destination, packet.data() + 16, 4);
    datagram.SourcePort = Read16(udp, 0);
    datagram.DestinationPort = Read16(udp, 2);
    datagram.Payload = udp.subspan(UdpHeaderLength, udpLength - UdpHeaderLength);
    return datagram;
}

std::vector<std::byte> BuildUdpDatagram(std::uint32_t source, std::uint32_t destination,
                                        std::uint16_t sourcePort, std::uint16_t destinationPort,
                                        std::span<const std::byte> payload) {
    const std::size_t udpLength = UdpHeaderLength + payload.size();
    std::vector<std::byte> packet(IpHeaderLength + udpLength);
    packet[0] = std::byte{0x45}; // version 4, five words of header
    Write16(packet, 2, static_cast<std::uint16_t>(packet.size()));
    packet[8] = std::byte{64};
    packet[9] = std::byte{IpProtocolUdp};
    std::memcpy(packet.data() + 12, &source, 4);
    std::memcpy(packet.data() + 16, &destination, 4);
    // Summed while the checksum field is still zero, so the other header fields must be set before
    // this line.
    Write16(packet, 10, Fold(Sum(std::span(packet).first(IpHeaderLength))));
    Write16(packet, IpHeaderLength, sourcePort);
    Write16(packet, IpHeaderLength + 2, destinationPort);
    Write16(packet, IpHeaderLength + 4, static_cast<std::uint16_t>(udpLength));
    std::memcpy(packet.data() + IpHeaderLength + UdpHeaderLength, payload.data(), payload.size());
    // The pseudo-header: both addresses, the protocol and the UDP length.
    std::uint32_t pseudo = Sum(std::span(packet).subspan(12, 8)) + IpProtocolUdp +
                           static_cast<std::uint32_t>(udpLength);
    // Covers the UDP header and payload, with the checksum field still zero, on top of the
    // pseudo-header's sum.
    std::uint16_t checksum = Fold(Sum(std::span(packet).subspan(IpHeaderLength), pseudo));
    // A computed zero is sent as all ones; zero means "no checksum".
    Write16(packet, IpHeaderLength + 6, checksum ? checksum : 0xffff);
    return packet;
}
