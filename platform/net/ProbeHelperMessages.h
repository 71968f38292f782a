#pragma once

#include "platform/base/Result.h"
#include "platform/net/ArpService.h"
#include "platform/net/DhcpLink.h"
#include "platform/net/DhcpServers.h"
#include "platform/net/IPv6Neighbours.h"
#include "platform/net/PacketLink.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What the probe helper (lumvex-probe, the one program with CAP_NET_RAW) tells its caller, one
// message per datagram of a SOCK_SEQPACKET socket pair. A frame is a header of four bytes
// (the protocol's version, the message's kind, the payload's length big-endian) and the
// payload; the kind is the message's index in TProbeHelperMessage plus one, so a kind and its
// payload type cannot disagree.
namespace ProbeHelperWire {
inline constexpr std::uint8_t Version = 1;
inline constexpr std::size_t HeaderBytes = 4;
inline constexpr std::size_t MaxPayloadBytes = 16 * 1024;
inline constexpr std::size_t MaxFrameBytes = HeaderBytes + MaxPayloadBytes;
// A reason longer than this is cut: it is for a person to read.
inline constexpr std::size_t MaxTextBytes = 1024;
// Hardware addresses one result carries at most; an address conflict has two or three.
inline constexpr std::size_t MaxMacsPerResult = 16;
// An ARP packet is 28 bytes; the rest of a small frame's room is the link's padding.
inline constexpr std::size_t MaxPacketBytes = 128;
// A DHCP packet (its IPv4 header on) fills at most an Ethernet frame's payload.
inline constexpr std::size_t MaxDhcpPacketBytes = 1500;
// Routers and name servers one offer carries at most: one option's room (255 bytes) and more.
inline constexpr std::size_t MaxOfferAddresses = 64;
// IPv6 sightings one message carries at most (22 bytes each).
inline constexpr std::size_t MaxSightings = 512;
} // namespace ProbeHelperWire

// The helper opened its socket and gave up the capability: its results follow.
struct TProbeHelperReady {
    bool operator==(const TProbeHelperReady&) const = default;
};

// The helper will not run as asked (arguments refused, no capability, no socket); it exits.
struct TProbeHelperRefused {
    TErrorCode Code = TErrorCode::Failed;
    std::string Reason;
    bool operator==(const TProbeHelperRefused&) const = default;
};

// Settled addresses of a run (network byte order), as the engine's sink had them. CacheAge is
// never carried: the packet socket's answers are all present-tense.
struct TProbeHelperResults {
    std::vector<std::pair<std::uint32_t, TProbeResult>> Results;
};

// The run has settled every address; the helper exits.
struct TProbeHelperRunDone {
    bool operator==(const TProbeHelperRunDone&) const = default;
};

// One ARP packet the watch's socket received, with where it came from, as the socket gave it:
// the caller reads it as its own packet socket would be read.
struct TProbeHelperPacket {
    TFrameOrigin Origin;
    std::vector<std::byte> Bytes;
};

// The watch's socket failed (the link went down): the helper exits, and listening again is a
// new helper's work.
struct TProbeHelperLinkDown {
    std::string Reason;
    bool operator==(const TProbeHelperLinkDown&) const = default;
};

// One IPv4 packet to or from the DHCP ports that the DHCP socket received, with who sent it:
// the caller reads it as its own DHCP link would be read.
struct TProbeHelperDhcpPacket {
    TDhcpFrameOrigin Origin;
    std::vector<std::byte> Bytes;
};

// A server's offer answering the helper's one DHCPDISCOVER; after the listening time the
// helper says the run is done and exits.
struct TProbeHelperDhcpOffer {
    TDhcpOffer Offer;
};

// IPv6 addresses the hosts of the link were heard holding (at most MaxSightings).
struct TProbeHelperSightings {
    std::vector<TIPv6Sighting> Sightings;
    bool operator==(const TProbeHelperSightings&) const = default;
};

using TProbeHelperMessage =
    std::variant<TProbeHelperReady, TProbeHelperRefused, TProbeHelperResults, TProbeHelperRunDone,
                 TProbeHelperPacket, TProbeHelperLinkDown, TProbeHelperDhcpPacket,
                 TProbeHelperDhcpOffer, TProbeHelperSightings>;

// The whole frame of one message. A results message holds as many results as fit in one
// frame: see TakeProbeResults.
std::vector<std::byte> EncodeProbeHelperMessage(const TProbeHelperMessage& message);

// The message of one whole frame; none for anything malformed: another version, an unknown
// kind, a length that is not the frame's, a field out of its range, bytes left over.
std::optional<TProbeHelperMessage> ParseProbeHelperMessage(std::span<const std::byte> frame);

// Moves results from the front of pending into one message that fits a frame (at least one
// result when any is pending).
TProbeHelperResults TakeProbeResults(std::vector<std::pair<std::uint32_t, TProbeResult>>& pending);
