#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// NetBIOS name service node status (RFC 1002, 4.2.17/4.2.18): which names a node holds.
namespace NetbiosProtocol {
constexpr std::uint16_t Port = 137;
constexpr std::uint16_t TypeNodeStatus = 0x0021; // NBSTAT
constexpr std::uint16_t ClassIn = 1;
constexpr std::size_t NameLength = 15;  // the name, padded with blanks; a 16th byte is its type
constexpr std::size_t EntryLength = 18; // name, type, 2 bytes of flags
constexpr std::uint8_t TypeWorkstation = 0x00;
constexpr std::uint8_t TypeServer = 0x20; // the file server service
constexpr std::uint16_t FlagGroup = 0x8000;
} // namespace NetbiosProtocol

// The node status request for the wildcard name "*", sent straight to one node.
std::vector<std::byte> BuildNodeStatusRequest(std::uint16_t id);

struct TNodeStatus {
    std::uint16_t Id = 0;
    std::string Name;    // the workstation name, trailing blanks removed
    bool Server = false; // a unique server name (type 0x20) is held too
};

// The first unique workstation name (type 0x00, not a group) of a node status response, and
// whether a unique server name is among the entries.
// Names with control characters, empty names and anything malformed give nullopt.
std::optional<TNodeStatus> ParseNodeStatusResponse(std::span<const std::byte> message);
