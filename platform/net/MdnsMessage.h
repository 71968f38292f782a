#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Multicast DNS reverse lookups (RFC 6762): a PTR question for D.C.B.A.in-addr.arpa, and the
// device's answer naming itself.
namespace MdnsProtocol {
constexpr std::uint32_t Group = 0xE00000FB; // 224.0.0.251, host byte order
constexpr std::uint16_t Port = 5353;
constexpr std::uint16_t TypePtr = 12;
constexpr std::uint16_t ClassIn = 1;
constexpr std::uint16_t UnicastResponse = 0x8000; // QU bit in a question's class
constexpr std::uint16_t CacheFlush = 0x8000;      // the same bit in an answer's class
constexpr std::size_t MaxNameText = 253;          // a name as dotted text
} // namespace MdnsProtocol

// A query with one PTR question for the reverse name of address (network byte order);
// unicastResponse asks a responder to answer the querier directly.
std::vector<std::byte> BuildMdnsReverseQuery(std::uint32_t address, std::uint16_t id,
                                             bool unicastResponse);

struct TMdnsReverseAnswer {
    std::uint32_t Address = 0; // the address the PTR record names, network byte order
    std::string Name;          // the labels joined with dots, the final ".local" kept
};

// The first live PTR record of a response (answer, authority or additional section) whose
// owner is the reverse name of an IPv4 address and whose target is a usable host name: labels
// without control characters or dots, at most 253 characters in all. Anything malformed gives
// nullopt.
std::optional<TMdnsReverseAnswer> ParseMdnsReverseAnswer(std::span<const std::byte> message);
