#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// An IPv4 packet carrying UDP, as a SOCK_DGRAM packet socket hands it over (from the IP
// header on). Addresses in network byte order, ports in host order.
struct TUdpDatagram {
    std::uint32_t Source = 0;
    std::uint32_t Destination = 0;
    std::uint16_t SourcePort = 0;
    std::uint16_t DestinationPort = 0;
    std::span<const std::byte> Payload; // within the bytes parsed
};

namespace UdpProtocol {
constexpr std::uint8_t IpProtocolUdp = 17;
constexpr std::size_t IpHeaderLength = 20; // without options
constexpr std::size_t UdpHeaderLength = 8;
} // namespace UdpProtocol

// A whole, unfragmented IPv4 packet of UDP: lengths checked against the bytes (Ethernet
// padding after the packet is left out), a fragment or anything cut short is nullopt. The
// checksums are the link's to have checked.
std::optional<TUdpDatagram> ParseUdpDatagram(std::span<const std::byte> packet);

// An IPv4 packet of UDP with both checksums, time to live 64 (it never leaves the link: a
// broadcast is not routed).
std::vector<std::byte> BuildUdpDatagram(std::uint32_t source, std::uint32_t destination,
                                        std::uint16_t sourcePort, std::uint16_t destinationPort,
                                        std::span<const std::byte> payload);
