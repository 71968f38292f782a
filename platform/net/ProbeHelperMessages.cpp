/*
 * Turns helper messages into byte frames and back. A frame is a version byte, a kind byte, a
 * two-byte payload length and the payload, with numbers high byte first. Encoding visits the
 * message variant and picks a WritePayload overload by type; parsing checks the header, picks the
 * matching ReadPayload by kind and accepts the frame only if the payload is used up exactly. Each
 * pair of overloads must keep the same field order and limits, since nothing in the frame names
 * its fields. TakeProbeResults cuts a list of pending results into batches sized for one frame.
 */
#include "platform/net/ProbeHelperMessages.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace ProbeHelperWire;

// The highest error kind and outcome the wire knows; a higher number is malformed.
constexpr auto LastErrorCode = TErrorCode::LinkDown;
// An outcome added after Failed is refused by ReadResult until this bound moves to it.
constexpr auto LastOutcome = TProbeOutcome::Failed;

// Origin flags of a packet.
constexpr std::uint8_t Outgoing = 1, OtherHost = 2, Tagged = 4;

// Appends fields to a growing buffer, high byte first whatever the machine's order: U16 of 0x1234
// gives 12 34. Variable-length fields carry their count in front and are cut to the limit the
// reader enforces, so an over-long text is shortened and not refused at the other end.
class TWireWriter {
public:
    void U8(std::uint8_t value) { FBytes.push_back(std::byte{value}); }
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value >> 8));
        U8(static_cast<std::uint8_t>(value));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value >> 16));
        U16(static_cast<std::uint16_t>(value));
    }
    void Bytes(std::span<const std::byte> bytes) {
        FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
    }
    void Mac(const TMacAddress& mac) { Bytes(std::as_bytes(std::span(mac))); }
    void Text(const std::string& text) {
        const std::size_t size = std::min(text.size(), MaxTextBytes);
        U16(static_cast<std::uint16_t>(size));
        Bytes(std::as_bytes(std::span(text.data(), size)));
    }
    void OptionalU32(const std::optional<std::uint32_t>& value) {
        U8(value ? 1 : 0);
        if (value)
            U32(*value);
    }
    // An address (network byte order) as its octets go on the wire, first octet first.
    void Address(std::uint32_t address) { U32(ntohl(address)); }
    // Addresses past MaxOfferAddresses are dropped, and the count written is the one after the
    // cut, so the reader finds as many as it is told.
    void Addresses(const std::vector<std::uint32_t>& addresses) {
        const std::size_t count = std::min(addresses.size(), MaxOfferAddresses);
        U8(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            Address(addresses[i]);
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<std::byte> Take() { return std::move(FBytes); }
    std::size_t Size() const { return FBytes.size(); }

private:
    std::vector<std::byte> FBytes;
};

// Reads fields in order; once one does not fit, every later read fails too.
class TWireReader {
public:
    // Holds a view only: the bytes must outlive the reader and the spans it returns.
    explicit TWireReader(std::span<const std::byte> bytes) : FBytes(bytes) {}

    std::optional<std::uint8_t> U8() {
        const auto bytes = Bytes(1);
        return bytes ? std::optional(std::to_integer<std::uint8_t>((*bytes)[0])) : std::nullopt;
    }
    std::optional<std::uint16_t> U16() {
        // Declarators are initialised left to right, so the high byte is read first; as arguments
        // of one call the two reads would have no fixed order. Bytes 01 02 give 0x0102, 258.
        const auto high = U8(), low = U8();
        if (!high || !low)
            return std::nullopt;
        return static_cast<std::uint16_t>(*high << 8 | *low);
    }
    std::optional<std::uint32_t> U32() {
        const auto high = U16(), low = U16();
        if (!high || !low)
            return std::nullopt;
        // Widened before the shift: a 16-bit value would be promoted to signed int, and a high
        // half of 0x8000 or more would reach its sign bit.
        return std::uint32_t{*high} << 16 | *low;
    }
    std::optional<std::span<const std::byte>> Bytes(std::size_t count) {
        // FAt never passes the size, so the subtraction cannot wrap, and a huge count is compared
        // with what is left without an overflowing sum.
        if (FFailed || FBytes.size() - FAt < count) {
            FFailed = true;
            return std::nullopt;
        }
        const auto bytes = FBytes.subspan(FAt, count);
        FAt += count;
        return bytes;
    }
    std::optional<TMacAddress> Mac() {
        const auto bytes = Bytes(6);
        if (!bytes)
            return std::nullopt;
        TMacAddress mac;
        std::memcpy(mac.data(), bytes->data(), mac.size());
        return mac;
    }
    std::optional<std::string> Text() {
        const auto size = U16();
        // A size over the limit gives an empty result without marking the reader failed, as a
        // number out of range does in Enum. Callers have to check each result and cannot leave it
        // to AtEnd.
        if (!size || *size > MaxTextBytes)
            return std::nullopt;
        const auto bytes = Bytes(*size);
        if (!bytes)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    // A flag byte (0 or 1), then the value when it is 1. False when malformed.
    bool OptionalU32(std::optional<std::uint32_t>& value) {
        const auto present = U8();
        if (!present || *present > 1)
            return Fail();
        // With flag 0 the value is left as it was, so callers pass an empty one. With flag 1 and
        // too few bytes the failed read has already marked the reader.
        if (*present && !(value = U32()))
            return false;
        return true;
    }
    bool Addresses(std::vector<std::uint32_t>& addresses) {
        const auto count = U8();
        if (!count || *count > MaxOfferAddresses)
            return Fail();
        for (int i = 0; i < *count; ++i) {
            const auto address = Address();
            if (!address)
                return false;
            addresses.push_back(*address);
        }
        return true;
    }
    std::optional<std::uint32_t> Address() {
        const auto value = U32();
        return value ? std::optional(htonl(*value)) : std::nullopt;
    }
    // A number no greater than last, as the enumeration it names.
    template <typename TEnum> std::optional<TEnum> Enum(TEnum last) {
        const auto value = U8();
        if (!value || *value > static_cast<std::uint8_t>(last))
            return std::nullopt;
        return static_cast<TEnum>(*value);
    }
    // True only when nothing failed and no byte is left over.
    bool AtEnd() const { return !FFailed && FAt == FBytes.size(); }

private:
    bool Fail() {
        FFailed = true;
        return false;
    }

    std::span<const std::byte> FBytes;
    std::size_t FAt = 0;
    bool FFailed = false;
};

void WriteResult(TWireWriter& out, std::uint32_t address, const TProbeResult& result) {
    out.Address(address);
    out.U8(static_cast<std::uint8_t>(result.Outcome));
    // The limit covers the main MAC and the others together, so a result with a main MAC has room
    // for one fewer of the others. ReadResult applies the same sum.
    const std::size_t others =
        std::min(result.OtherMacs.size(), MaxMacsPerResult - (result.Mac ? 1 : 0));
    out.U8(result.Mac ? 1 : 0);
    if (result.Mac)
        out.Mac(*result.Mac);
    out.U8(static_cast<std::uint8_t>(others));
    for (std::size_t i = 0; i < others; ++i)
        out.Mac(result.OtherMacs[i]);
    out.Text(result.Error);
}

std::optional<std::pair<std::uint32_t, TProbeResult>> ReadResult(TWireReader& in) {
    const auto address = in.Address();
    const auto outcome = in.Enum(LastOutcome);
    const auto hasMac = in.U8();
    // A flag byte above 1 is malformed; past this check hasMac can be added to the count of the
    // others as 0 or 1.
    if (!address || !outcome || !hasMac || *hasMac > 1)
        return std::nullopt;
    TProbeResult result{*outcome, std::nullopt};
    if (*hasMac && !(result.Mac = in.Mac()))
        return std::nullopt;
    const auto others = in.U8();
    if (!others || *others + *hasMac > MaxMacsPerResult)
        return std::nullopt;
    for (int i = 0; i < *others; ++i) {
        const auto mac = in.Mac();
        if (!mac)
            return std::nullopt;
        result.OtherMacs.push_back(*mac);
    }
    auto error = in.Text();
    if (!error)
        return std::nullopt;
    result.Error = std::move(*error);
    return std::pair(*address, std::move(result));
}

// The overloads below are chosen by std::visit from the type the message holds, so each
// alternative of the variant needs one here and one among the ReadPayload overloads. A message
// without fields writes nothing and travels as a header with length 0.
void WritePayload(TWireWriter&, const TProbeHelperReady&) {
}
void WritePayload(TWireWriter&, const TProbeHelperRunDone&) {
}
void WritePayload(TWireWriter& out, const TProbeHelperRefused& refused) {
    out.U8(static_cast<std::uint8_t>(refused.Code));
    out.Text(refused.Reason);
}
void WritePayload(TWireWriter& out, const TProbeHelperResults& results) {
    // Results are not cut here, unlike packets and sightings: the batch is sized beforehand by
    // TakeProbeResults.
    out.U16(static_cast<std::uint16_t>(results.Results.size()));
    for (const auto& [address, result] : results.Results)
        WriteResult(out, address, result);
}
void WritePayload(TWireWriter& out, const TProbeHelperPacket& packet) {
    const TFrameOrigin& origin = packet.Origin;
    // Tagged keeps a VLAN id of 0 apart from no tag at all, as both write 0 in the id field. An
    // outgoing packet on VLAN 5 gives flags 1 | 4 = 5, then 00 05.
    out.U8((origin.Outgoing ? Outgoing : 0) | (origin.OtherHost ? OtherHost : 0) |
           (origin.VlanId ? Tagged : 0));
    out.U16(origin.VlanId.value_or(0));
    const std::size_t size = std::min(packet.Bytes.size(), MaxPacketBytes);
    // The size travels in one byte, so MaxPacketBytes has to stay within 255.
    out.U8(static_cast<std::uint8_t>(size));
    out.Bytes(std::span(packet.Bytes).first(size));
}
void WritePayload(TWireWriter& out, const TProbeHelperLinkDown& down) {
    out.Text(down.Reason);
}
void WritePayload(TWireWriter& out, const TProbeHelperDhcpPacket& packet) {
    out.U8(packet.Origin.Outgoing ? Outgoing : 0);
    out.Mac(packet.Origin.Source);
    const std::size_t size = std::min(packet.Bytes.size(), MaxDhcpPacketBytes);
    // Two bytes for the size here, where an ARP packet's size takes one.
    out.U16(static_cast<std::uint16_t>(size));
    out.Bytes(std::span(packet.Bytes).first(size));
}
void WritePayload(TWireWriter& out, const TProbeHelperDhcpOffer& message) {
    const TDhcpOffer& offer = message.Offer;
    out.Address(offer.ServerId);
    out.Mac(offer.ServerMac);
    out.Address(offer.Offered);
    out.OptionalU32(offer.Mask ? std::optional(ntohl(*offer.Mask)) : std::nullopt);
    out.Addresses(offer.Routers);
    out.Addresses(offer.DnsServers);
    out.OptionalU32(offer.LeaseSeconds);
}
void WritePayload(TWireWriter& out, const TProbeHelperSightings& heard) {
    const std::size_t count = std::min(heard.Sightings.size(), MaxSightings);
    out.U16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        out.Mac(heard.Sightings[i].Mac);
        out.Bytes(std::as_bytes(std::span(heard.Sightings[i].Address)));
    }
}

// The second parameter selects the overload and is also the empty message to fill in and return.
// An empty return means malformed.
std::optional<TProbeHelperMessage> ReadPayload(TWireReader&, TProbeHelperReady ready) {
    return ready;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader&, TProbeHelperRunDone done) {
    return done;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperRefused refused) {
    const auto code = in.Enum(LastErrorCode);
    auto reason = in.Text();
    if (!code || !reason)
        return std::nullopt;
    refused.Code = *code;
    refused.Reason = std::move(*reason);
    return refused;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperResults results) {
    const auto count = in.U16();
    if (!count)
        return std::nullopt;
    // The count needs no limit of its own: one larger than the frame holds fails at the first
    // result that runs out of bytes.
    for (std::uint16_t i = 0; i < *count; ++i) {
        auto result = ReadResult(in);
        if (!result)
            return std::nullopt;
        results.Results.push_back(std::move(*result));
    }
    return results;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperPacket packet) {
    const auto flags = in.U8();
    const auto vlan = in.U16();
    const auto size = in.U8();
    // Unknown flag bits are refused, and so is a VLAN id without the Tagged flag: flags 0 with id
    // 5 is malformed, flags 4 with id 0 is a packet tagged 0.
    if (!flags || !vlan || !size || (*flags & ~(Outgoing | OtherHost | Tagged)) ||
        *size > MaxPacketBytes || (!(*flags & Tagged) && *vlan != 0))
        return std::nullopt;
    const auto bytes = in.Bytes(*size);
    if (!bytes)
        return std::nullopt;
    packet.Origin.Outgoing = *flags & Outgoing;
    packet.Origin.OtherHost = *flags & OtherHost;
    if (*flags & Tagged)
        packet.Origin.VlanId = *vlan;
    packet.Bytes.assign(bytes->begin(), bytes->end());
    return packet;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperLinkDown down) {
    auto reason = in.Text();
    if (!reason)
        return std::nullopt;
    down.Reason = std::move(*reason);
    return down;
}

std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperDhcpPacket packet) {
    const auto flags = in.U8();
    const auto source = in.Mac();
    const auto size = in.U16();
    if (!flags || !source || !size || (*flags & ~Outgoing) || *size > MaxDhcpPacketBytes)
        return std::nullopt;
    const auto bytes = in.Bytes(*size);
    if (!bytes)
        return std::nullopt;
    packet.Origin.Outgoing = *flags & Outgoing;
    packet.Origin.Source = *source;
    packet.Bytes.assign(bytes->begin(), bytes->end());
    return packet;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperDhcpOffer message) {
    TDhcpOffer& offer = message.Offer;
    const auto server = in.Address();
    const auto mac = in.Mac();
    const auto offered = in.Address();
    // The operands of || run left to right and stop at the first failure, so this condition also
    // sets the read order: mask, routers, DNS servers, lease. It has to match the order in
    // WritePayload.
    if (!server || !mac || !offered || !in.OptionalU32(offer.Mask) ||
        !in.Addresses(offer.Routers) || !in.Addresses(offer.DnsServers) ||
        !in.OptionalU32(offer.LeaseSeconds))
        return std::nullopt;
    // Back to network byte order, undoing the ntohl made when writing.
    if (offer.Mask)
        offer.Mask = htonl(*offer.Mask);
    offer.ServerId = *server;
    offer.ServerMac = *mac;
    offer.Offered = *offered;
    return message;
}
std::optional<TProbeHelperMessage> ReadPayload(TWireReader& in, TProbeHelperSightings heard) {
    const auto count = in.U16();
    if (!count || *count > MaxSightings)
        return std::nullopt;
    for (std::uint16_t i = 0; i < *count; ++i) {
        const auto mac = in.Mac();
        // The writer sends the whole address array without a length, so both sides rely on it
        // being 16 bytes.
        const auto address = in.Bytes(16);
        if (!mac || !address)
            return std::nullopt;
        TIPv6Sighting sighting{*mac, {}};
        std::memcpy(sighting.Address.data(), address->data(), sighting.Address.size());
        heard.Sightings.push_back(sighting);
    }
    return heard;
}

// The message type of a kind: the variant's alternative at kind - 1.
template <std::size_t... Index>
std::optional<TProbeHelperMessage> ReadKind(std::size_t kind, TWireReader& in,
                                            std::index_sequence<Index...>) {
    // The fold tries the indexes in turn and stops at the match: kind 2 reads the alternative at
    // index 1. The comma's true ends the search even when that payload was malformed. Kind 0, or
    // one past the last alternative, matches nothing and leaves the message empty.
    std::optional<TProbeHelperMessage> message;
    ((kind == Index + 1
          ? (message = ReadPayload(in, std::variant_alternative_t<Index, TProbeHelperMessage>{}),
             true)
          : false) ||
     ...);
    return message;
}

// The encoded size of one result, to fill a frame without going over it.
std::size_t ResultBytes(const TProbeResult& result) {
    // An upper bound, so a batch measured with it cannot turn out larger: the main MAC's 6 bytes
    // are counted even when there is none. A result with no MACs and no error counts as 15 and is
    // written as 9.
    return 4 + 1 + 1 + 6 + 1 + 6 * std::min(result.OtherMacs.size(), MaxMacsPerResult) + 2 +
           std::min(result.Error.size(), MaxTextBytes);
}

} // namespace

std::vector<std::byte> EncodeProbeHelperMessage(const TProbeHelperMessage& message) {
    TWireWriter out;
    out.U8(Version);
    // The kind is the alternative's place in the variant, so the order of the alternatives is part
    // of the wire format: moving one changes what both ends understand.
    out.U8(static_cast<std::uint8_t>(message.index() + 1));
    out.U16(0); // the payload's length, filled in below
    std::visit([&](const auto& payload) { WritePayload(out, payload); }, message);
    std::vector<std::byte> frame = out.Take();
    // The length leaves out the header and goes in high byte first: 300 is 0x012C, stored as 01
    // 2C.
    const std::size_t length = frame.size() - HeaderBytes;
    frame[2] = std::byte(length >> 8);
    frame[3] = std::byte(length & 0xFF);
    return frame;
}

std::optional<TProbeHelperMessage> ParseProbeHelperMessage(std::span<const std::byte> frame) {
    TWireReader header(frame);
    const auto version = header.U8();
    const auto kind = header.U8();
    const auto length = header.U16();
    // The span must hold exactly one frame; a cut-off frame or one with more behind it is refused.
    // This check also ensures that the header is there before subspan steps over it.
    if (!version || *version != Version || !kind || !length || *length > MaxPayloadBytes ||
        frame.size() != HeaderBytes + *length)
        return std::nullopt;
    TWireReader in(frame.subspan(HeaderBytes));
    auto message =
        ReadKind(*kind, in, std::make_index_sequence<std::variant_size_v<TProbeHelperMessage>>{});
    // Bytes left after the last field make the frame malformed, so a message without fields must
    // come with length 0.
    if (!message || !in.AtEnd())
        return std::nullopt;
    return message;
}

TProbeHelperResults TakeProbeResults(std::vector<std::pair<std::uint32_t, TProbeResult>>& pending) {
    TProbeHelperResults taken;
    // Starts at 2 for the result count that precedes the results in the payload.
    std::size_t bytes = 2, count = 0;
    // The first result is taken whatever its size, so each call on a non-empty list shortens it
    // and a loop that drains the list ends. An empty list gives an empty batch.
    while (count < pending.size() &&
           (count == 0 || bytes + ResultBytes(pending[count].second) <= MaxPayloadBytes)) {
        bytes += ResultBytes(pending[count].second);
        ++count;
    }
    const auto end = pending.begin() + static_cast<std::ptrdiff_t>(count);
    // The results are moved out first and their emptied places erased after; what stays in pending
    // keeps its order for the next call.
    taken.Results.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(end));
    pending.erase(pending.begin(), end);
    return taken;
}
