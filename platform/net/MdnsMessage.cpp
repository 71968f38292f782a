/*
 * Writes mDNS reverse queries and reads records out of responses. Both readers walk the answer,
 * authority and additional sections as one run, each record starting where the one before ended,
 * and pass over withdrawn records and classes other than IN. One returns the live records for its
 * caller to interpret; the other matches owners against an address and turns the PTR target into
 * text. Nothing is kept between calls.
 */
#include "platform/net/MdnsMessage.h"

#include "platform/net/AsciiText.h"
#include "platform/net/DnsWire.h"

#include <algorithm>
#include <charconv>

namespace {

using namespace MdnsProtocol;

// "0" to "255" without leading zeros.
std::optional<std::uint8_t> Octet(const std::string& label) {
    if (label.empty() || label.size() > 3 || (label.size() > 1 && label[0] == '0'))
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), value);
    // The end check refuses a label with trailing characters such as "1a", where from_chars
    // succeeds on the "1" alone.
    if (error != std::errc() || end != label.data() + label.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<std::uint32_t> ReverseAddress(const std::vector<std::string>& labels) {
    if (labels.size() != 6 || !SameLetters(labels[4], "in-addr") || !SameLetters(labels[5], "arpa"))
        return std::nullopt;
    std::uint32_t address = 0;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&address);
    // The labels run from the last octet to the first: "5", "2", "0", "192" fills bytes[0] from
    // labels[3], giving 192.0.2.5. Writing the bytes in memory order yields network byte order on
    // any host.
    for (int i = 0; i < 4; ++i) {
        const auto octet = Octet(labels[static_cast<std::size_t>(3 - i)]);
        if (!octet)
            return std::nullopt;
        bytes[i] = *octet;
    }
    return address;
}

std::optional<std::string> HostNameText(const std::vector<std::string>& labels) {
    if (labels.empty())
        return std::nullopt;
    std::string text;
    for (const auto& label : labels) {
        const bool bad = std::any_of(label.begin(), label.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            // A dot inside a label would look like a label boundary once the labels are joined.
            return byte < 0x20 || byte == 0x7F || c == '.';
        });
        if (label.empty() || bad)
            return std::nullopt;
        if (!text.empty())
            text += '.';
        text += label;
    }
    if (text.size() > MaxNameText)
        return std::nullopt;
    return text;
}

} // namespace

std::vector<std::byte> BuildMdnsReverseQuery(std::uint32_t address, std::uint16_t id,
                                             bool unicastResponse) {
    std::vector<std::byte> out;
    DnsWire::PutHeader(out, {.Id = id, .Questions = 1});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
    std::vector<std::string> labels;
    for (int i = 3; i >= 0; --i)
        labels.push_back(std::to_string(bytes[i]));
    labels.insert(labels.end(), {"in-addr", "arpa"});
    DnsWire::PutName(out, labels);
    DnsWire::PutU16(out, TypePtr);
    // With the unicast bit set the class goes out as 0x8001, otherwise as 1.
    DnsWire::PutU16(out, ClassIn | (unicastResponse ? UnicastResponse : 0));
    return out;
}

std::vector<DnsWire::TRecord> LiveMdnsRecords(std::span<const std::byte> message) {
    std::vector<DnsWire::TRecord> live;
    const auto start = DnsWire::ReadResponseStart(message);
    if (!start)
        return live;
    std::size_t at = start->Records;
    // The counts are only the sender's claim; the loop stops at the first record that cannot be
    // read.
    const unsigned records =
        unsigned{start->Header.Answers} + start->Header.Authorities + start->Header.Additionals;
    for (unsigned r = 0; r < records; ++r) {
        auto record = DnsWire::ReadRecord(message, at);
        if (!record)
            break;
        // Taken before the filter, so skipped records are stepped over too, and before the record
        // is moved from.
        at = record->Next;
        // A TTL of 0 is a goodbye: the record is being withdrawn.
        if ((record->Class & ~CacheFlush) == ClassIn && record->Ttl > 0)
            live.push_back(std::move(*record));
    }
    return live;
}

std::optional<std::string> ParseMdnsReverseAnswer(std::span<const std::byte> message,
                                                  std::uint32_t address) {
    const auto start = DnsWire::ReadResponseStart(message);
    if (!start)
        return std::nullopt;
    const DnsWire::THeader& header = start->Header;
    std::size_t at = start->Records;
    const unsigned records = unsigned{header.Answers} + header.Authorities + header.Additionals;
    for (unsigned r = 0; r < records; ++r) {
        const auto record = DnsWire::ReadRecord(message, at);
        // A match before this point has already been returned, so a malformed record hides only
        // what follows it.
        if (!record)
            return std::nullopt;
        at = record->Next;
        // A TTL of 0 is a goodbye: the name is being withdrawn.
        if (record->Type != TypePtr || (record->Class & ~CacheFlush) != ClassIn || record->Ttl == 0)
            continue;
        // An owner that is no reverse name gives nullopt, which never equals an address, so it is
        // skipped as well.
        if (ReverseAddress(record->Owner.Labels) != address)
            continue;
        const auto target = DnsWire::ReadName(message, record->DataOffset);
        if (!target || target->Next != record->Next)
            continue;
        // An unusable name does not end the search; a later record about the same address may
        // still give one.
        if (auto name = HostNameText(target->Labels))
            return name;
    }
    return std::nullopt;
}
