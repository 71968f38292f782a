#pragma once

#include "platform/base/MacAddress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An IPv6 address, its 16 bytes in network order.
using TIPv6Address = std::array<std::uint8_t, 16>;

// What an address says of its reach: fe80::/10 stays on its link, fc00::/7 in its site; every
// other unicast address is global.
enum class TIPv6Kind { LinkLocal, UniqueLocal, Global };

TIPv6Kind KindOf(const TIPv6Address& address);
// "link-local", "unique-local" or "global".
const char* KindText(TIPv6Kind kind);

// The canonical text, as inet_ntop writes it (lower case, the longest run of zeros as ::).
std::string IPv6Text(const TIPv6Address& address);
// The address as inet_pton reads it; none for anything else (a zone or prefix included).
std::optional<TIPv6Address> ParseIPv6(std::string_view text);

inline bool IsMulticast(const TIPv6Address& address) {
    return address[0] == 0xff;
}
inline bool IsUnspecified(const TIPv6Address& address) {
    return address == TIPv6Address{};
}
// Whether the first length bits of address are those of prefix.
bool InPrefix(const TIPv6Address& address, const TIPv6Address& prefix, int length);

// A unicast address a host may hold on a link: not ::, not multicast, not loopback.
bool IsHostAddress(const TIPv6Address& address);

// The address stateless autoconfiguration forms from mac in the /64 of prefix (its interface
// identifier the modified EUI-64: ff:fe in the middle, the universal/local bit flipped).
TIPv6Address Eui64Address(const TIPv6Address& prefix, const TMacAddress& mac);

// The all-nodes group ff02::1, and the solicited-node group ff02::1:ffXX:XXXX of a target (its
// last 24 bits), which a duplicate-address probe is sent to.
TIPv6Address AllNodesGroup();
TIPv6Address SolicitedNodeGroup(const TIPv6Address& target);
// The Ethernet address a group's frames are sent to: 33:33 and its last 32 bits.
TMacAddress MulticastMac(const TIPv6Address& group);
