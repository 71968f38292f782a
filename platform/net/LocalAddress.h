#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a local IPv4 address may come from, in order of preference. Network byte order.
struct TLocalAddressCandidates {
    std::vector<std::uint32_t> HostName;       // what the host name resolves to, in order
    std::optional<std::uint32_t> DefaultRoute; // the address of the default route's interface
    std::vector<std::uint32_t> Interfaces;     // addresses of the UP interfaces
};

// The first usable candidate. Loopback (127.0.0.0/8, where Linux commonly maps the host name)
// and 0.0.0.0 are never a usable answer.
std::optional<std::uint32_t> ChooseLocalAddress(const TLocalAddressCandidates& candidates);

// The interface of the best default route in the text of /proc/net/route.
std::optional<std::string> DefaultRouteInterface(std::string_view procNetRoute);

// This machine's IPv4 address as dotted-decimal text, nullopt when it has none. Looks up the
// host name, so it may wait for a resolver's time-out.
std::optional<std::string> LocalIPv4Address();
// The same from the interfaces and the default route alone: it never waits for a resolver.
std::optional<std::string> InterfaceIPv4Address();
// What the host name resolves to, the first usable address; may wait for a resolver's time-out.
std::optional<std::string> HostNameIPv4Address();
