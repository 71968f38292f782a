/*
 * Compares the hardware addresses that answered for one IP address, to find those that clash and
 * to spot shared router addresses.
 */
#include "platform/net/ArpConflict.h"

#include <algorithm>

bool IsVirtualRouterMac(const TMacAddress& mac) {
    // The last byte is not compared, as it varies with the router group: 00:00:5e:00:01:0a
    // matches.
    const bool vrrp =
        mac[0] == 0x00 && mac[1] == 0x00 && mac[2] == 0x5e && mac[3] == 0x00 && mac[4] == 0x01;
    const bool hsrp =
        mac[0] == 0x00 && mac[1] == 0x00 && mac[2] == 0x0c && mac[3] == 0x07 && mac[4] == 0xac;
    return vrrp || hsrp;
}

bool IsAddressConflict(const TMacAddress& a, const TMacAddress& b) {
    return a != b;
}

std::vector<TMacAddress> ConflictingMacs(std::span<const TMacAddress> answered) {
    std::vector<TMacAddress> conflicting;
    // Starting at 1 skips the reference address and keeps front() from being called on an empty
    // list.
    for (std::size_t i = 1; i < answered.size(); ++i)
        if (IsAddressConflict(answered[i], answered.front()))
            conflicting.push_back(answered[i]);
    return conflicting;
}

bool AnyVirtualRouter(std::span<const TMacAddress> macs) {
    return std::any_of(macs.begin(), macs.end(), IsVirtualRouterMac);
}
