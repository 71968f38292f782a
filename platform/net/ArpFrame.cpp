/*
 * Writes and reads the 28-byte ARP packet at fixed offsets. BuildArpRequest fills a zeroed frame
 * through the Put helpers; ParseArpPacket checks the length and fixed header, then reads the
 * fields through the Get helpers. The 16-bit fields are converted between host and network order,
 * while IP addresses pass through unchanged. The helpers do no bounds checks, so their callers
 * must make sure of the length.
 */
#include "platform/net/ArpFrame.h"

#include <cstring>

namespace {

using namespace ArpProtocol;

// The fields follow each other without gaps: 8 + 6 = 14 for the sender IP, + 4 = 18, + 6 = 24, + 4
// = 28, the packet length.
constexpr std::size_t SenderMacOffset = 8;
constexpr std::size_t TargetMacOffset = 18;
constexpr std::size_t TargetIpOffset = 24;

void PutU16(std::span<std::byte> out, std::size_t offset, std::uint16_t value) {
    // High byte first on any host: 0x0800 is stored as 08 00.
    out[offset] = std::byte(value >> 8);
    out[offset + 1] = std::byte(value & 0xff);
}

std::uint16_t GetU16(std::span<const std::byte> in, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(in[offset]) << 8 |
                                      std::to_integer<unsigned>(in[offset + 1]));
}

// Addresses stay in network order: bytes are copied as they stand on the wire.
void PutIp(std::span<std::byte> out, std::size_t offset, std::uint32_t ip) {
    std::memcpy(out.data() + offset, &ip, sizeof ip);
}

std::uint32_t GetIp(std::span<const std::byte> in, std::size_t offset) {
    std::uint32_t ip = 0;
    // Copied bytewise because an offset such as 14 is not a multiple of four, and a direct 32-bit
    // read could be misaligned.
    std::memcpy(&ip, in.data() + offset, sizeof ip);
    return ip;
}

void PutMac(std::span<std::byte> out, std::size_t offset, const TMacAddress& mac) {
    std::memcpy(out.data() + offset, mac.data(), mac.size());
}

TMacAddress GetMac(std::span<const std::byte> in, std::size_t offset) {
    TMacAddress mac{};
    std::memcpy(mac.data(), in.data() + offset, mac.size());
    return mac;
}

} // namespace

TArpFrameBytes BuildArpRequest(const TMacAddress& senderMac, std::uint32_t senderIp,
                               std::uint32_t targetIp) {
    // The zero fill is what leaves the target MAC at zero, since no later line writes it.
    TArpFrameBytes frame{};
    PutU16(frame, 0, HardwareEthernet);
    PutU16(frame, 2, ProtocolIPv4);
    frame[4] = std::byte(EthernetAddressLength);
    frame[5] = std::byte(IPv4AddressLength);
    PutU16(frame, OpOffset, OpRequest);
    PutMac(frame, SenderMacOffset, senderMac);
    PutIp(frame, SenderIpOffset, senderIp);
    PutIp(frame, TargetIpOffset, targetIp);
    return frame;
}

std::optional<TArpPacket> ParseArpPacket(std::span<const std::byte> bytes) {
    // This has to come before any field is read.
    if (bytes.size() < PacketLength)
        return std::nullopt;
    // Other address lengths would move the later fields, and the fixed offsets would then read the
    // wrong bytes.
    if (GetU16(bytes, 0) != HardwareEthernet || GetU16(bytes, 2) != ProtocolIPv4 ||
        std::to_integer<std::uint8_t>(bytes[4]) != EthernetAddressLength ||
        std::to_integer<std::uint8_t>(bytes[5]) != IPv4AddressLength)
        return std::nullopt;
    TArpPacket packet;
    // The operation is not checked, so a caller that wants only replies must look at it.
    packet.Op = GetU16(bytes, OpOffset);
    packet.SenderMac = GetMac(bytes, SenderMacOffset);
    packet.SenderIp = GetIp(bytes, SenderIpOffset);
    packet.TargetMac = GetMac(bytes, TargetMacOffset);
    packet.TargetIp = GetIp(bytes, TargetIpOffset);
    return packet;
}
