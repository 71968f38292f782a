#pragma once

#include "platform/net/IPv6Neighbours.h"

#include <string>
#include <vector>

// What one run learns of the IPv6 addresses on its link.
struct TIPv6Finding {
    std::vector<TIPv6Sighting> Sightings; // heard first, then the neighbour table's
    bool Active = false;                  // the probe helper sent the echoes and the query
    std::string Note;                     // why the neighbour table alone was read; empty when not
};

// Once per run on the interface: the probe helper's round (it alone may send ICMPv6 on the
// link) when it can run, then the kernel's IPv6 neighbour table, which holds what the round's
// answers taught the kernel too. Nothing when the interface holds no IPv6 address. Bounded by
// the helper's start and its listening time.
TIPv6Finding FindLinkIPv6(const std::string& interface);

// A duplicate-address probe of address on interface through the probe helper: the MACs that
// answered (none: free); the reason when it could not be made.
TResult<std::vector<TMacAddress>> CheckIPv6Address(const std::string& interface,
                                                   const TIPv6Address& address);
