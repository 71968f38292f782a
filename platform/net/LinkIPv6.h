#pragma once

#include "platform/base/Result.h"
#include "platform/net/IPv6Address.h"
#include "platform/net/NeighbourMessages.h"

#include <optional>
#include <string>
#include <vector>

// What this machine knows of IPv6 on one of its links.

// One IPv6 address of this machine's and the length of its prefix.
struct TOwnIPv6Address {
    TIPv6Address Address{};
    int PrefixLength = 128;
    bool operator==(const TOwnIPv6Address&) const = default;
};

// The IPv6 addresses the interface holds now.
TResult<std::vector<TOwnIPv6Address>> OwnIPv6Addresses(const std::string& interface);

// The interface that holds an address in the prefix of address (not a link-local one: fe80::/10
// is on every link); none when no interface does.
std::optional<std::string> IPv6InterfaceFor(const TIPv6Address& address);

// The kernel's IPv6 neighbour entries of the interface that hold a MAC: what it has heard
// from or resolved on the link. Read through one dump of rtnetlink.
TResult<std::vector<TNeighbour6Entry>> ReadNeighbour6Table(unsigned ifindex);
