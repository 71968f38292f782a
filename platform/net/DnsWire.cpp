/*
 * Turns DNS message bytes into headers, names and records, and writes headers and names back in
 * wire order. The readers take the whole message and an offset, since a compressed name may point
 * back to earlier bytes, and their results carry the offset where the next item starts. Reading a
 * response begins with ReadResponseStart, which passes the header and the questions, and goes on
 * with ReadRecord from that offset and then from each record's Next.
 */
#include "platform/net/DnsWire.h"

namespace DnsWire {

namespace {

unsigned At(std::span<const std::byte> in, std::size_t offset) {
    return std::to_integer<unsigned>(in[offset]);
}

constexpr unsigned PointerMark = 0xC0;        // the top two bits of a length byte: a pointer
constexpr std::size_t RecordFixedLength = 10; // type, class, TTL, rdata length

} // namespace

// Big-endian: bytes 0x12 0x34 give 0x1234. The offset is not checked here, so the caller must have
// made sure that both bytes lie inside the span.
std::uint16_t GetU16(std::span<const std::byte> in, std::size_t offset) {
    return static_cast<std::uint16_t>(At(in, offset) << 8 | At(in, offset + 1));
}

std::uint32_t GetU32(std::span<const std::byte> in, std::size_t offset) {
    return std::uint32_t{GetU16(in, offset)} << 16 | GetU16(in, offset + 2);
}

void PutU16(std::vector<std::byte>& out, std::uint16_t value) {
    out.push_back(std::byte(value >> 8));
    out.push_back(std::byte(value & 0xff));
}

std::optional<THeader> ReadHeader(std::span<const std::byte> message) {
    if (message.size() < HeaderLength)
        return std::nullopt;
    return THeader{GetU16(message, 0), GetU16(message, 2), GetU16(message, 4),
                   GetU16(message, 6), GetU16(message, 8), GetU16(message, 10)};
}

std::optional<TName> ReadName(std::span<const std::byte> message, std::size_t offset) {
    TName name;
    std::size_t wireLength = 0;
    std::size_t at = offset;
    std::optional<std::size_t> next;
    std::size_t bound = message.size(); // every jump lands before the previous one
    while (true) {
        if (at >= message.size())
            return std::nullopt;
        const unsigned length = At(message, at);
        if ((length & PointerMark) == PointerMark) {
            if (at + 1 >= message.size())
                return std::nullopt;
            // The low 14 bits are an offset from the start of the message: 0xC0 0x0C leads to 12,
            // just past the header.
            const std::size_t target = GetU16(message, at) & 0x3FFF;
            if (target >= at || target >= bound)
                return std::nullopt;
            bound = target;
            // Set by the first pointer alone: the name's own bytes end after that pointer's two,
            // wherever later jumps lead.
            if (!next)
                next = at + 2;
            at = target;
            continue;
        }
        if (length & PointerMark) // 0x40 and 0x80: label types no one uses
            return std::nullopt;
        // Counts the length byte too, the final zero included, and sums across jumps, so pointers
        // cannot build a name beyond the limit.
        wireLength += length + 1;
        if (wireLength > MaxNameLength)
            return std::nullopt;
        if (length == 0)
            break;
        if (at + 1 + length > message.size())
            return std::nullopt;
        name.Labels.emplace_back(reinterpret_cast<const char*>(message.data() + at + 1), length);
        at += 1 + length;
    }
    name.Next = next ? *next : at + 1;
    return name;
}

std::optional<std::size_t> SkipQuestion(std::span<const std::byte> message, std::size_t offset) {
    const auto name = ReadName(message, offset);
    if (!name || name->Next + 4 > message.size())
        return std::nullopt;
    return name->Next + 4;
}

std::optional<TRecord> ReadRecord(std::span<const std::byte> message, std::size_t offset) {
    auto owner = ReadName(message, offset);
    if (!owner)
        return std::nullopt;
    const std::size_t fixed = owner->Next;
    if (fixed + RecordFixedLength > message.size())
        return std::nullopt;
    TRecord record;
    record.Type = GetU16(message, fixed);
    record.Class = GetU16(message, fixed + 2);
    record.Ttl = GetU32(message, fixed + 4);
    record.DataLength = GetU16(message, fixed + 8);
    record.DataOffset = fixed + RecordFixedLength;
    // Rdata may be empty or end exactly where the message ends; one byte more refuses the record.
    if (record.DataOffset + record.DataLength > message.size())
        return std::nullopt;
    record.Next = record.DataOffset + record.DataLength;
    record.Owner = std::move(*owner);
    return record;
}

std::optional<TResponseStart> ReadResponseStart(std::span<const std::byte> message) {
    const auto header = ReadHeader(message);
    // Flags 0x8400 pass, as just the response, opcode and rcode bits are tested; 0x8403 fails on
    // its rcode of 3.
    if (!header || !(header->Flags & FlagResponse) || (header->Flags & (OpcodeMask | RcodeMask)))
        return std::nullopt;
    std::size_t at = HeaderLength;
    for (unsigned q = 0; q < header->Questions; ++q) {
        const auto next = SkipQuestion(message, at);
        if (!next)
            return std::nullopt;
        at = *next;
    }
    return TResponseStart{*header, at};
}

void PutHeader(std::vector<std::byte>& out, const THeader& header) {
    for (const std::uint16_t value : {header.Id, header.Flags, header.Questions, header.Answers,
                                      header.Authorities, header.Additionals})
        PutU16(out, value);
}

void PutName(std::vector<std::byte>& out, const std::vector<std::string>& labels) {
    for (const auto& label : labels) {
        // The length goes out as one byte, so "host" and "local" become 4 host 5 local 0, 12
        // bytes. An empty label would write the zero that ends a name.
        out.push_back(std::byte(label.size()));
        for (const char c : label)
            out.push_back(std::byte(c));
    }
    out.push_back(std::byte{0});
}

} // namespace DnsWire
