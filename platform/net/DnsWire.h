#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reading and writing the DNS message format (RFC 1035), which multicast DNS and NetBIOS
// name service share. Every read checks the length first; a malformed message gives nullopt.
namespace DnsWire {
constexpr std::size_t HeaderLength = 12;
constexpr std::size_t MaxNameLength = 255; // wire bytes of a whole name, labels and lengths
constexpr std::size_t MaxLabelLength = 63;
constexpr std::uint16_t FlagResponse = 0x8000; // QR
constexpr std::uint16_t OpcodeMask = 0x7800;
constexpr std::uint16_t RcodeMask = 0x000F;

struct THeader {
    std::uint16_t Id = 0;
    std::uint16_t Flags = 0;
    std::uint16_t Questions = 0;
    std::uint16_t Answers = 0;
    std::uint16_t Authorities = 0;
    std::uint16_t Additionals = 0;
};

struct TName {
    std::vector<std::string> Labels; // raw label bytes, outermost last
    std::size_t Next = 0;            // offset just after the name where it started
};

struct TRecord {
    TName Owner;
    std::uint16_t Type = 0;
    std::uint16_t Class = 0;
    std::uint32_t Ttl = 0;
    std::size_t DataOffset = 0; // rdata, inside the message
    std::uint16_t DataLength = 0;
    std::size_t Next = 0; // offset of the record after this one
};

std::uint16_t GetU16(std::span<const std::byte> in, std::size_t offset);
std::uint32_t GetU32(std::span<const std::byte> in, std::size_t offset);
void PutU16(std::vector<std::byte>& out, std::uint16_t value);

std::optional<THeader> ReadHeader(std::span<const std::byte> message);
// A name at offset, following compression pointers. Each pointer must lead before the place
// it stands at and before the previous pointer's target, so pointers can never loop.
std::optional<TName> ReadName(std::span<const std::byte> message, std::size_t offset);
// The question at offset: its name and the 4 bytes of type and class; the offset after it.
std::optional<std::size_t> SkipQuestion(std::span<const std::byte> message, std::size_t offset);
std::optional<TRecord> ReadRecord(std::span<const std::byte> message, std::size_t offset);

// A response without error: its header and the offset of its first record, past the questions.
struct TResponseStart {
    THeader Header;
    std::size_t Records = 0;
};
std::optional<TResponseStart> ReadResponseStart(std::span<const std::byte> message);

void PutHeader(std::vector<std::byte>& out, const THeader& header);
// Labels must be 1 to 63 bytes each.
void PutName(std::vector<std::byte>& out, const std::vector<std::string>& labels);
} // namespace DnsWire
