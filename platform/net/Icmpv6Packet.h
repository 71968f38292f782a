#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/IPv6Address.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// ICMPv6 as carried in an IPv6 packet after the link header (what a SOCK_DGRAM packet socket
// of EtherType 0x86dd sends and receives): the messages that tell which addresses the hosts of
// a link hold.
namespace Icmpv6Protocol {
constexpr std::uint16_t EtherType = 0x86dd;
constexpr std::size_t HeaderLength = 40; // the fixed IPv6 header
constexpr std::uint8_t NextIcmpv6 = 58;
constexpr std::uint8_t NextHopByHop = 0;
constexpr std::uint8_t NextDestination = 60;
constexpr std::uint8_t EchoRequest = 128;
constexpr std::uint8_t EchoReply = 129;
constexpr std::uint8_t MulticastQuery = 130;
constexpr std::uint8_t RouterSolicitation = 133;
constexpr std::uint8_t RouterAdvertisement = 134;
constexpr std::uint8_t NeighbourSolicitation = 135;
constexpr std::uint8_t NeighbourAdvertisement = 136;
constexpr std::uint8_t MulticastReportV2 = 143;
// Neighbour discovery is only taken from the link itself: a router would have lowered 255.
constexpr std::uint8_t NeighbourDiscoveryHopLimit = 255;
// Multicast listener discovery stays on the link: hop limit 1, with the router alert.
constexpr std::uint8_t ListenerHopLimit = 1;
} // namespace Icmpv6Protocol

struct TIcmpv6Prefix {
    TIPv6Address Prefix{};
    std::uint8_t Length = 0;
    bool Autonomous = false; // hosts form addresses in it themselves
};

// One message, its fields copied out of the packet. Which fields are set depends on Type.
struct TIcmpv6Packet {
    TIPv6Address Source{};
    TIPv6Address Destination{};
    std::uint8_t HopLimit = 0;
    std::uint8_t Type = 0;
    std::uint16_t EchoId = 0; // echo request and reply
    std::uint16_t EchoSeq = 0;
    TIPv6Address Target{}; // neighbour solicitation and advertisement
    bool Router = false;   // advertisement flags
    bool Solicited = false;
    bool Override = false;
    // The source (solicitation, router messages) or target (advertisement) link-layer address.
    std::optional<TMacAddress> LinkAddress;
    std::vector<TIcmpv6Prefix> Prefixes; // router advertisement
    std::vector<TIPv6Address> Groups;    // version 2 listener report
};

// Echo request and reply, neighbour and router solicitation and advertisement and the version 2
// listener report, after the header and any hop-by-hop or destination options; none for
// anything else or anything malformed: a length that does not fit, a wrong checksum, a code
// other than 0, a neighbour discovery message that crossed a router (hop limit below 255), an
// option of length 0, a duplicate-address probe (source ::) that names a link-layer address.
// Bytes after the payload (Ethernet padding) are ignored.
std::optional<TIcmpv6Packet> ParseIcmpv6Packet(std::span<const std::byte> bytes);

// An echo request from source to destination with hop limit 1: it reaches the link only.
std::vector<std::byte> BuildEchoRequest(const TIPv6Address& source, const TIPv6Address& destination,
                                        std::uint16_t id, std::uint16_t seq);

// A neighbour solicitation for target to its solicited-node group. From :: (a duplicate-address
// probe) it carries no link-layer address; from another source it carries mac.
std::vector<std::byte> BuildNeighbourSolicitation(const TIPv6Address& source,
                                                  const TIPv6Address& target,
                                                  const TMacAddress& mac);

// A version 2 general query to all nodes from source (a link-local address), asking for the
// listeners' reports within maxDelay.
std::vector<std::byte> BuildListenerQuery(const TIPv6Address& source,
                                          std::chrono::milliseconds maxDelay);
