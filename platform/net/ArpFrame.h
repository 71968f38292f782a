#pragma once

#include "platform/base/MacAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// ARP for IPv4 over Ethernet, as carried after the link header (what a SOCK_DGRAM packet
// socket sends and receives).
namespace ArpProtocol {
constexpr std::uint16_t HardwareEthernet = 1;     // htype of Ethernet
constexpr std::uint16_t ProtocolIPv4 = 0x0800;    // ptype: the IPv4 EtherType
constexpr std::uint8_t EthernetAddressLength = 6; // hlen
constexpr std::uint8_t IPv4AddressLength = 4;     // plen
constexpr std::uint16_t OpRequest = 1;
constexpr std::uint16_t OpReply = 2;
// 8-byte fixed header, then sender MAC, sender IP, target MAC, target IP.
constexpr std::size_t PacketLength = 28;
// Field offsets, shared with the kernel-side filter of the packet socket.
constexpr std::size_t OpOffset = 6;
constexpr std::size_t SenderIpOffset = 14;
} // namespace ArpProtocol

// Addresses are IPv4 in network byte order, as everywhere in the ARP service.
struct TArpPacket {
    std::uint16_t Op = 0;
    TMacAddress SenderMac{};
    std::uint32_t SenderIp = 0;
    TMacAddress TargetMac{};
    std::uint32_t TargetIp = 0;
};

using TArpFrameBytes = std::array<std::byte, ArpProtocol::PacketLength>;

// A who-has request for targetIp; the target hardware address is left zero.
TArpFrameBytes BuildArpRequest(const TMacAddress& senderMac, std::uint32_t senderIp,
                               std::uint32_t targetIp);

// Any IPv4-over-Ethernet ARP packet; bytes after the packet (Ethernet padding) are ignored.
std::optional<TArpPacket> ParseArpPacket(std::span<const std::byte> bytes);
