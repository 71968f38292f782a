#pragma once

#include "platform/net/IPv6Neighbours.h"
#include "scan/WatchTracker.h"

#include <map>
#include <vector>

// What listening tells of IPv6 addresses: one a MAC was not heard holding before (new; a
// temporary address when its prefix already had another), and one that a second MAC claims
// (conflict: a duplicate-address detection that failed, or a spoof). Each pair of MAC and
// address is told once.
class TIPv6WatchTracker {
public:
    // What was found before listening: no event for it.
    void Know(const std::vector<TIPv6Sighting>& sightings);
    // The events of one sighting at time (none, or one).
    std::vector<TWatchEvent> Heard(const TIPv6Sighting& sighting,
                                   std::chrono::system_clock::time_point time);

private:
    std::map<TIPv6Address, std::vector<TMacAddress>> FHolders; // first holder first
};
