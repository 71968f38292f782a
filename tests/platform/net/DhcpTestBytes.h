#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/DhcpMessage.h"
#include "platform/net/UdpDatagram.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// DHCP messages for tests, byte by byte as on the wire.
namespace DhcpTestBytes {

inline constexpr TMacAddress Mac5{0x02, 0, 0, 0, 0, 0x05};
inline constexpr std::size_t ClientAddressOffset = 12;
inline constexpr std::size_t YourAddressOffset = 16;

// A BOOTP header (op, Ethernet, transaction id, chaddr), the magic cookie and options.
inline std::vector<std::byte> Message(int op, std::uint32_t transactionId, const TMacAddress& mac,
                                      const std::vector<std::uint8_t>& options) {
    std::vector<std::byte> bytes(DhcpProtocol::OptionsOffset);
    bytes[0] = std::byte(op);
    bytes[1] = std::byte{1};
    bytes[2] = std::byte{6};
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = std::byte(transactionId >> (24 - 8 * i));
    for (std::size_t i = 0; i < mac.size(); ++i)
        bytes[28 + i] = std::byte{mac[i]};
    const std::uint8_t cookie[] = {99, 130, 83, 99};
    for (std::size_t i = 0; i < 4; ++i)
        bytes[DhcpProtocol::CookieOffset + i] = std::byte{cookie[i]};
    for (const std::uint8_t b : options)
        bytes.push_back(std::byte{b});
    return bytes;
}

inline void PutOptions(std::vector<std::byte>& bytes, std::size_t offset,
                       std::initializer_list<std::uint8_t> values) {
    for (const std::uint8_t b : values)
        bytes[offset++] = std::byte{b};
}

inline void SetAddress(std::vector<std::byte>& bytes, std::size_t offset,
                       std::array<std::uint8_t, 4> address) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = std::byte{address[i]};
}

// A client's broadcast from mac, as a packet socket hands it over: type 3 a REQUEST for
// requested, type 1 a DISCOVER; with its host name.
inline std::vector<std::byte> ClientBroadcast(int type, const TMacAddress& mac,
                                              std::array<std::uint8_t, 4> requested,
                                              const std::string& name) {
    std::vector<std::uint8_t> options{53, 1, std::uint8_t(type)};
    if (type == 3)
        options.insert(options.end(),
                       {50, 4, requested[0], requested[1], requested[2], requested[3]});
    options.push_back(12);
    options.push_back(std::uint8_t(name.size()));
    options.insert(options.end(), name.begin(), name.end());
    options.push_back(255);
    return BuildUdpDatagram(0, 0xffffffff, 68, 67, Message(1, 1, mac, options));
}

} // namespace DhcpTestBytes
