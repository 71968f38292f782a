/*
 * Tests a MAC by two rules: group bit clear and at least one octet nonzero.
 */
#include "platform/net/DeviceMac.h"

#include <algorithm>

bool IsDeviceMac(const TMacAddress& mac) {
    constexpr std::uint8_t GroupBit = 0x01;
    if (mac[0] & GroupBit)
        return false;
    return std::any_of(mac.begin(), mac.end(), [](std::uint8_t octet) { return octet != 0; });
}
