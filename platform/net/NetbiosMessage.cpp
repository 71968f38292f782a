#include "platform/net/NetbiosMessage.h"

#include "platform/net/DnsWire.h"

#include <algorithm>

namespace {

using namespace NetbiosProtocol;

// First-level encoding: each byte of the 16-byte name as two letters 'A' + nibble.
std::string EncodedWildcard() {
    // Sixteen bytes, '*' (0x2A) and fifteen zeros, become 32 letters: 'C' and 'K' for the '*',
    // then thirty times 'A'.
    std::string name(1, '*');
    name.resize(NameLength + 1, '\0');
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        encoded += static_cast<char>('A' + (byte >> 4));
        encoded += static_cast<char>('A' + (byte & 0x0F));
    }
    return encoded;
}

std::optional<std::string> WorkstationName(std::span<const std::byte> entry) {
    std::string name(reinterpret_cast<const char*>(entry.data()), NameLength);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    // Bytes from 0x80 up pass, so the name is not necessarily ASCII.
    const bool bad = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (name.empty() || bad)
        return std::nullopt;
    return name;
}

} // namespace

std::vector<std::byte> BuildNodeStatusRequest(std::uint16_t id) {
    std::vector<std::byte> out;
    DnsWire::PutHeader(out, {.Id = id, .Questions = 1});
    DnsWire::PutName(out, {EncodedWildcard()});
    DnsWire::PutU16(out, TypeNodeStatus);
    DnsWire::PutU16(out, ClassIn);
    return out;
}

std::optional<TNodeStatus> ParseNodeStatusResponse(std::span<const std::byte> message) {
    const auto start = DnsWire::ReadResponseStart(message);
    if (!start || start->Header.Answers == 0)
        return std::nullopt;
    const auto record = DnsWire::ReadRecord(message, start->Records);
    if (!record || record->Type != TypeNodeStatus || record->Class != ClassIn ||
        record->DataLength < 1)
        return std::nullopt;
    const auto data = message.subspan(record->DataOffset, record->DataLength);
    const std::size_t count = std::to_integer<std::size_t>(data[0]);
    if (1 + count * EntryLength > data.size())
        return std::nullopt;
    std::optional<TNodeStatus> status;
    bool server = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = data.subspan(1 + i * EntryLength, EntryLength);
        const auto type = std::to_integer<std::uint8_t>(entry[NameLength]);
        const std::uint16_t flags = DnsWire::GetU16(entry, NameLength + 1);
        if (flags & FlagGroup)
            continue;
        server = server || type == TypeServer;
        if (type != TypeWorkstation || status)
            continue;
        if (auto name = WorkstationName(entry))
            status = TNodeStatus{start->Header.Id, std::move(*name)};
    }
    if (status)
        status->Server = server;
    return status;
}
