/*
 * Sorts, prints, parses and builds IPv6 addresses held as 16 bytes in network order. The functions
 * keep no state and work on the bytes directly, leaving just the text forms to inet_ntop and
 * inet_pton. The builders chain: a prefix and a MAC give a host address, that address gives its
 * solicited-node group, and the group gives the Ethernet address to send to.
 */
#include "platform/net/IPv6Address.h"

#include <arpa/inet.h>

#include <algorithm>

TIPv6Kind KindOf(const TIPv6Address& address) {
    // The mask keeps the top two bits of the second byte, so fe80 to febf match: 0xbf & 0xc0 is
    // 0x80.
    if (address[0] == 0xfe && (address[1] & 0xc0) == 0x80)
        return TIPv6Kind::LinkLocal;
    // Dropping the lowest bit lets both fc and fd match.
    if ((address[0] & 0xfe) == 0xfc)
        return TIPv6Kind::UniqueLocal;
    return TIPv6Kind::Global;
}

const char* KindText(TIPv6Kind kind) {
    switch (kind) {
    case TIPv6Kind::LinkLocal:
        return "link-local";
    case TIPv6Kind::UniqueLocal:
        return "unique-local";
    case TIPv6Kind::Global:
        return "global";
    }
    return "global";
}

std::string IPv6Text(const TIPv6Address& address) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, address.data(), text, sizeof text); // cannot fail with this buffer
    return text;
}

std::optional<TIPv6Address> ParseIPv6(std::string_view text) {
    if (text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    const std::string copy(text); // inet_pton reads up to a NUL
    TIPv6Address address{};
    if (inet_pton(AF_INET6, copy.c_str(), address.data()) != 1)
        return std::nullopt;
    return address;
}

// Compares bit by bit from the highest; bit 33 is mask 0x40 of byte 4. The clamp keeps the index
// inside the 16 bytes, and a length of 0 or less matches any address.
bool InPrefix(const TIPv6Address& address, const TIPv6Address& prefix, int length) {
    for (int bit = 0; bit < std::clamp(length, 0, 128); ++bit) {
        const auto mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
        if ((address[bit / 8] & mask) != (prefix[bit / 8] & mask))
            return false;
    }
    return true;
}

bool IsHostAddress(const TIPv6Address& address) {
    TIPv6Address loopback{};
    loopback[15] = 1;
    return !IsUnspecified(address) && !IsMulticast(address) && address != loopback;
}

// The last 8 bytes of prefix are overwritten. With 2001:db8:: and 00:11:22:33:44:55 the result is
// 2001:db8::211:22ff:fe33:4455.
TIPv6Address Eui64Address(const TIPv6Address& prefix, const TMacAddress& mac) {
    TIPv6Address address = prefix;
    const std::uint8_t identifier[] = {static_cast<std::uint8_t>(mac[0] ^ 0x02),
                                       mac[1],
                                       mac[2],
                                       0xff,
                                       0xfe,
                                       mac[3],
                                       mac[4],
                                       mac[5]};
    std::copy(std::begin(identifier), std::end(identifier), address.begin() + 8);
    return address;
}

TIPv6Address AllNodesGroup() {
    TIPv6Address group{0xff, 0x02};
    group[15] = 1;
    return group;
}

// A target ending in fe33:4455 gives ff02::1:ff33:4455, for which MulticastMac gives
// 33:33:ff:33:44:55.
TIPv6Address SolicitedNodeGroup(const TIPv6Address& target) {
    TIPv6Address group{0xff, 0x02};
    group[11] = 1;
    group[12] = 0xff;
    std::copy(target.begin() + 13, target.end(), group.begin() + 13);
    return group;
}

TMacAddress MulticastMac(const TIPv6Address& group) {
    return {0x33, 0x33, group[12], group[13], group[14], group[15]};
}
