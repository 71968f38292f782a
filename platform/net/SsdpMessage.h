#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// SSDP discovery (UPnP Device Architecture 1.1, 1.3): an M-SEARCH for root devices and the
// LOCATION of the description a device gives in its answer.
namespace SsdpProtocol {
constexpr std::uint32_t Group = 0xEFFFFFFA; // 239.255.255.250, host byte order
constexpr std::uint16_t Port = 1900;
constexpr std::size_t MaxAnswer = 2048; // an answer is one datagram of a few hundred bytes
constexpr std::size_t MaxPath = 1024;   // of a description's address
} // namespace SsdpProtocol

// Where a device description is: an IPv4 address (network byte order), a port and the path
// with its query, as it goes into the request line.
struct THttpTarget {
    std::uint32_t Address = 0;
    std::uint16_t Port = 80;
    std::string Path = "/";
    bool operator==(const THttpTarget&) const = default;
};

// An M-SEARCH for upnp:rootdevice, to the group or to one device (network byte order). MX, the
// most seconds a device may wait before it answers the group, is 1, the least there is.
std::string BuildSsdpSearch(std::uint32_t to, std::uint16_t port);

// The LOCATION of a search answer: "HTTP/1.1 200 OK" with the field; nullopt for anything
// else (a NOTIFY, another status, a malformed head, a datagram longer than MaxAnswer).
std::optional<std::string> ParseSsdpLocation(std::span<const std::byte> datagram);

// An http address whose host is a dotted IPv4 address ("http://192.168.1.20:8200/rootDesc.xml"):
// a port of 1 to 65535 when given (else 80), a path without blanks or controls of at most
// MaxPath bytes ("/" when there is none), the fragment dropped. Host names, user names, other
// schemes and IPv6 give nullopt: a description is fetched from an address, never by a name.
std::optional<THttpTarget> ParseDescriptionUrl(std::string_view location);
