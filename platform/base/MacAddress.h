#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// A hardware (Ethernet) address, as ARP and the neighbour table give it.
using TMacAddress = std::array<std::uint8_t, 6>;

// A MAC address as "aa:bb:cc:dd:ee:ff".
inline std::string MacText(const TMacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

// The reverse of MacText (either case); nullopt for anything else.
inline std::optional<TMacAddress> ParseMac(std::string_view text) {
    if (text.size() != 17)
        return std::nullopt;
    TMacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0 && text[3 * i - 1] != ':')
            return std::nullopt;
        unsigned value = 0;
        for (const char c : text.substr(3 * i, 2)) {
            const unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                                   : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                          : 16u;
            if (digit > 15)
                return std::nullopt;
            value = value << 4 | digit;
        }
        mac[i] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

// Whether a sender MAC can be one device's own. The broadcast, the all-zero and any group
// (multicast) address never is, whatever a packet claims: the group bit is bit 0 of the first
// octet, and it is set in the broadcast address too.
inline bool IsDeviceMac(const TMacAddress& mac) {
    constexpr std::uint8_t GroupBit = 0x01;
    if (mac[0] & GroupBit)
        return false;
    return std::any_of(mac.begin(), mac.end(), [](std::uint8_t octet) { return octet != 0; });
}
