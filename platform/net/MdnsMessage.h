#pragma once

#include "platform/net/DnsWire.h"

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

// The name given by the first live PTR record about address (network byte order) in a
// response (answer, authority or additional section): its owner is the reverse name of
// address, its target a usable host name (labels without control characters or dots, at most
// 253 characters in all), given as the labels joined with dots, the final ".local" kept.
// Records about other addresses are passed over: one response may carry several (a host with
// more than one address, a proxy answering for sleeping hosts). Anything malformed on the way
// gives nullopt.
std::optional<std::string> ParseMdnsReverseAnswer(std::span<const std::byte> message,
                                                  std::uint32_t address);

// The live records of a response (class IN, a TTL above 0), of every section, in order, up to
// the first malformed one: what came before it still counts. None when it is no response.
std::vector<DnsWire::TRecord> LiveMdnsRecords(std::span<const std::byte> message);
