#pragma once

#include "platform/base/MacAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The routers and neighbours the kernel knows of, from its tables in /proc (per network
// namespace). Addresses in network byte order.

// The default gateway through this interface: the lowest-metric default route's next hop.
std::optional<std::uint32_t> DefaultGatewayOf(const std::string& ifname);
// The same from the text of /proc/net/route.
std::optional<std::uint32_t> ParseDefaultGateway(std::string_view routeTable,
                                                 std::string_view ifname);

// The hardware address of a completed neighbour entry on this interface.
std::optional<TMacAddress> NeighbourMacOf(std::uint32_t address, const std::string& ifname);
// The same from the text of /proc/net/arp.
std::optional<TMacAddress> ParseNeighbourMac(std::string_view arpTable, std::uint32_t address,
                                             std::string_view ifname);
