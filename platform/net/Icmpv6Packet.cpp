/*
 * Turns raw IPv6 packets into checked ICMPv6 messages, and builds the three kinds of message sent
 * to probe a link. Parsing goes from the fixed header through the extension headers to the
 * checksum, then reads the body by its type into one packet structure, which is dropped if a later
 * step fails. Building runs the other way: a zeroed message is filled in, then gets its checksum
 * and the IPv6 header in front. Both directions share the checksum routine, and nothing is kept
 * between calls. The byte helpers do not check bounds, so sizes must be settled before they are
 * used.
 */
#include "platform/net/Icmpv6Packet.h"

#include <algorithm>

namespace {

using namespace Icmpv6Protocol;

// Option types and the fixed lengths of the message bodies (after type, code and checksum).
constexpr std::uint8_t OptionSourceLinkAddress = 1;
constexpr std::uint8_t OptionTargetLinkAddress = 2;
constexpr std::uint8_t OptionPrefix = 3;
constexpr std::size_t OptionPrefixLength = 32;
constexpr std::size_t IcmpHeader = 4;
constexpr std::size_t SolicitationBody = 4;            // reserved
constexpr std::size_t NeighbourBody = 4 + 16;          // flags or reserved, target
constexpr std::size_t RouterAdvertisementBody = 4 + 8; // hop limit, flags, lifetime, timers
constexpr std::size_t EchoBody = 4;
constexpr std::size_t ReportBody = 4;        // reserved, record count
constexpr std::size_t RecordHeader = 4 + 16; // type, aux length, sources, group
constexpr std::uint8_t FlagRouter = 0x80, FlagSolicited = 0x40, FlagOverride = 0x20;
constexpr std::uint8_t FlagAutonomous = 0x40;

// Indexing a span is unchecked, so the caller must have proved that offset lies inside bytes.
std::uint8_t At(std::span<const std::byte> bytes, std::size_t offset) {
    return std::to_integer<std::uint8_t>(bytes[offset]);
}
std::uint16_t At16(std::span<const std::byte> bytes, std::size_t offset) {
    // Network byte order, whatever the host's: the bytes 0x12, 0x34 give 0x1234.
    return static_cast<std::uint16_t>(At(bytes, offset) << 8 | At(bytes, offset + 1));
}
TIPv6Address AddressAt(std::span<const std::byte> bytes, std::size_t offset) {
    TIPv6Address address{};
    for (std::size_t i = 0; i < address.size(); ++i)
        address[i] = At(bytes, offset + i);
    return address;
}

// The ones' complement sum over the pseudo-header and the message: 0 when it checks.
std::uint16_t Checksum(const TIPv6Address& source, const TIPv6Address& destination,
                       std::span<const std::byte> message) {
    // 32 bits are enough for a parsed packet: its payload length is a 16-bit field, so at most
    // 32768 words of at most 0xffff are added, which stays below 2^31, and the pseudo-header adds
    // little.
    std::uint32_t sum = 0;
    const auto addWords = [&sum](const auto& bytes, std::size_t size, auto byteAt) {
        // Words are taken high byte first, and an odd last byte is padded with a zero low byte: a
        // lone 0xab counts as 0xab00.
        for (std::size_t i = 0; i < size; i += 2)
            sum +=
                std::uint32_t(byteAt(bytes, i)) << 8 | (i + 1 < size ? byteAt(bytes, i + 1) : 0u);
    };
    const auto ofAddress = [](const TIPv6Address& a, std::size_t i) { return unsigned(a[i]); };
    addWords(source, source.size(), ofAddress);
    addWords(destination, destination.size(), ofAddress);
    // The pseudo-header's 32-bit length goes in as two 16-bit words. It is the ICMPv6 message's
    // length alone, without extension headers, so callers pass just the message.
    sum += static_cast<std::uint32_t>(message.size() >> 16) +
           static_cast<std::uint32_t>(message.size() & 0xffff) + NextIcmpv6;
    addWords(message, message.size(),
             [](std::span<const std::byte> m, std::size_t i) { return unsigned(At(m, i)); });
    // Adding the carry back can itself carry, hence a loop: 0x2fffe becomes 0xfffe + 2 = 0x10000,
    // and then 0 + 1 = 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The link-layer address options of a neighbour discovery message, and its prefixes; false
// when an option does not fit or has length 0 (which would never end).
bool ReadOptions(std::span<const std::byte> options, TIcmpv6Packet& packet) {
    while (!options.empty()) {
        // The type and length bytes must both be there before either is read.
        if (options.size() < 2)
            return false;
        const std::uint8_t type = At(options, 0);
        const std::size_t length = std::size_t(At(options, 1)) * 8;
        if (length == 0 || length > options.size())
            return false;
        // Options of another type or an unexpected length are stepped over, not refused. Source
        // and target options fill the same field, so if a message has several, the last one stays.
        if ((type == OptionSourceLinkAddress || type == OptionTargetLinkAddress) && length == 8) {
            TMacAddress mac{};
            for (std::size_t i = 0; i < mac.size(); ++i)
                mac[i] = At(options, 2 + i);
            packet.LinkAddress = mac;
        } else if (type == OptionPrefix && length == OptionPrefixLength) {
            // Within the 32-byte option, the prefix length is at 2, the flags at 3 and the prefix
            // itself at 16.
            packet.Prefixes.push_back(
                {AddressAt(options, 16), At(options, 2), (At(options, 3) & FlagAutonomous) != 0});
        }
        options = options.subspan(length);
    }
    return true;
}

// The groups of a version 2 report's records; false when a record does not fit.
bool ReadRecords(std::span<const std::byte> body, TIcmpv6Packet& packet) {
    // The count comes from the sender, so it only bounds the loop; each record is still measured
    // against the bytes left.
    std::size_t count = At16(body, 2);
    std::span<const std::byte> records = body.subspan(ReportBody);
    for (; count > 0; --count) {
        if (records.size() < RecordHeader)
            return false;
        // Sources take 16 bytes each and auxiliary data is counted in 4-byte units: 2 sources and
        // no auxiliary data make 20 + 32 + 0 = 52 bytes. The sources are skipped, but their length
        // is needed to find the next record.
        const std::size_t length =
            RecordHeader + std::size_t(At16(records, 2)) * 16 + std::size_t(At(records, 1)) * 4;
        if (length > records.size())
            return false;
        packet.Groups.push_back(AddressAt(records, 4));
        records = records.subspan(length);
    }
    return true;
}

// Fills in the fields that belong to packet.Type. Type, HopLimit and Source must already be set,
// as the checks here read them, and message must hold at least the 4-byte ICMPv6 header. On false
// the packet may be partly filled, so the caller must not use it.
bool ReadBody(std::span<const std::byte> message, TIcmpv6Packet& packet) {
    const auto body = message.subspan(IcmpHeader);
    // The four discovery types are consecutive, 133 to 136, so a range test covers them and one
    // hop limit check serves them all.
    const bool discovery =
        packet.Type >= RouterSolicitation && packet.Type <= NeighbourAdvertisement;
    if (discovery && packet.HopLimit != NeighbourDiscoveryHopLimit)
        return false;
    switch (packet.Type) {
    case EchoRequest:
    case EchoReply:
        if (body.size() < EchoBody)
            return false;
        packet.EchoId = At16(body, 0);
        packet.EchoSeq = At16(body, 2);
        return true;
    case RouterSolicitation:
        return body.size() >= SolicitationBody &&
               ReadOptions(body.subspan(SolicitationBody), packet);
    case RouterAdvertisement:
        // Only a router's link-local address may advertise.
        return body.size() >= RouterAdvertisementBody &&
               KindOf(packet.Source) == TIPv6Kind::LinkLocal &&
               ReadOptions(body.subspan(RouterAdvertisementBody), packet);
    case NeighbourSolicitation:
    case NeighbourAdvertisement:
        if (body.size() < NeighbourBody)
            return false;
        // Solicitation and advertisement share this layout: 4 bytes, then the target. Those first
        // bytes are reserved in a solicitation, so flags are read from an advertisement alone.
        packet.Target = AddressAt(body, 4);
        if (packet.Type == NeighbourAdvertisement) {
            packet.Router = At(body, 0) & FlagRouter;
            packet.Solicited = At(body, 0) & FlagSolicited;
            packet.Override = At(body, 0) & FlagOverride;
        }
        // ReadOptions has to run before the return below, which looks at the LinkAddress it may
        // have set.
        if (IsMulticast(packet.Target) || !ReadOptions(body.subspan(NeighbourBody), packet))
            return false;
        // A probe from :: names no link-layer address: it has none to stand for yet.
        return !(IsUnspecified(packet.Source) && packet.LinkAddress);
    case MulticastReportV2:
        return packet.HopLimit == ListenerHopLimit && body.size() >= ReportBody &&
               ReadRecords(body, packet);
    // Listener queries end here too: they are built in this code but not parsed.
    default:
        return false;
    }
}

// Overwrites two bytes in place and does not grow the vector, which must already reach past offset
// + 1.
void Put16(std::vector<std::byte>& out, std::size_t offset, std::uint16_t value) {
    out[offset] = std::byte(value >> 8);
    out[offset + 1] = std::byte(value & 0xff);
}
void PutAddress(std::vector<std::byte>& out, std::size_t offset, const TIPv6Address& address) {
    for (std::size_t i = 0; i < address.size(); ++i)
        out[offset + i] = std::byte(address[i]);
}

// A packet of the header, the options before the message and the message; its checksum filled
// in.
std::vector<std::byte> Packet(const TIPv6Address& source, const TIPv6Address& destination,
                              std::uint8_t hopLimit, std::span<const std::byte> hopByHop,
                              std::vector<std::byte> message) {
    // The message must arrive with zeros in its checksum bytes 2 and 3, since they are part of the
    // sum. The builders get this from value-initialised vectors.
    const std::uint16_t checksum = Checksum(source, destination, message);
    message[2] = std::byte(checksum >> 8);
    message[3] = std::byte(checksum & 0xff);
    std::vector<std::byte> out(HeaderLength);
    out[0] = std::byte(0x60); // version 6, no traffic class, no flow label
    // The payload length counts everything after the fixed 40 bytes, options included: a listener
    // query has 8 + 28 = 36.
    Put16(out, 4, static_cast<std::uint16_t>(hopByHop.size() + message.size()));
    out[6] = std::byte(hopByHop.empty() ? NextIcmpv6 : NextHopByHop);
    out[7] = std::byte(hopLimit);
    PutAddress(out, 8, source);
    PutAddress(out, 24, destination);
    out.insert(out.end(), hopByHop.begin(), hopByHop.end());
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

} // namespace

std::optional<TIcmpv6Packet> ParseIcmpv6Packet(std::span<const std::byte> bytes) {
    // The size test comes first because the version is read from byte 0, and it also covers the
    // fixed-offset reads further down.
    if (bytes.size() < HeaderLength || (At(bytes, 0) >> 4) != 6)
        return std::nullopt;
    const std::size_t payload = At16(bytes, 4);
    if (HeaderLength + payload > bytes.size())
        return std::nullopt;
    TIcmpv6Packet packet;
    packet.HopLimit = At(bytes, 7);
    packet.Source = AddressAt(bytes, 8);
    packet.Destination = AddressAt(bytes, 24);
    if (IsMulticast(packet.Source))
        return std::nullopt;
    std::uint8_t next = At(bytes, 6);
    auto rest = bytes.subspan(HeaderLength, payload);
    // Each header names the next one and gives its length in 8-byte units beyond the first: 0
    // means 8 bytes, 1 means 16. Every pass therefore consumes at least 8 bytes and the loop ends.
    // Any other extension header, such as a fragment header, stops the walk and fails the ICMPv6
    // test below.
    while (next == NextHopByHop || next == NextDestination) {
        if (rest.size() < 8)
            return std::nullopt;
        const std::size_t length = (std::size_t(At(rest, 1)) + 1) * 8;
        if (length > rest.size())
            return std::nullopt;
        next = At(rest, 0);
        rest = rest.subspan(length);
    }
    // The sum runs over the message with its checksum in place, so an intact one folds to 0xffff
    // and its complement is 0. It comes after the size test and before any field of the body is
    // believed.
    if (next != NextIcmpv6 || rest.size() < IcmpHeader || At(rest, 1) != 0 ||
        Checksum(packet.Source, packet.Destination, rest) != 0)
        return std::nullopt;
    // ReadBody chooses the layout by this field, so it must be set first.
    packet.Type = At(rest, 0);
    if (!ReadBody(rest, packet))
        return std::nullopt;
    return packet;
}

std::vector<std::byte> BuildEchoRequest(const TIPv6Address& source, const TIPv6Address& destination,
                                        std::uint16_t id, std::uint16_t seq) {
    std::vector<std::byte> message(IcmpHeader + EchoBody);
    message[0] = std::byte(EchoRequest);
    Put16(message, 4, id);
    Put16(message, 6, seq);
    return Packet(source, destination, 1, {}, std::move(message));
}

std::vector<std::byte> BuildNeighbourSolicitation(const TIPv6Address& source,
                                                  const TIPv6Address& target,
                                                  const TMacAddress& mac) {
    // A probe is 4 + 20 = 24 bytes long; with a real source the 8-byte link-layer option makes it
    // 32. ParseIcmpv6Packet refuses a probe that carries the option.
    const bool probe = IsUnspecified(source);
    std::vector<std::byte> message(IcmpHeader + NeighbourBody + (probe ? 0 : 8));
    message[0] = std::byte(NeighbourSolicitation);
    PutAddress(message, IcmpHeader + 4, target);
    if (!probe) {
        const std::size_t option = IcmpHeader + NeighbourBody;
        message[option] = std::byte(OptionSourceLinkAddress);
        message[option + 1] = std::byte(1); // in units of 8 bytes
        for (std::size_t i = 0; i < mac.size(); ++i)
            message[option + 2 + i] = std::byte(mac[i]);
    }
    return Packet(source, SolicitedNodeGroup(target), NeighbourDiscoveryHopLimit, {},
                  std::move(message));
}

std::vector<std::byte> BuildListenerQuery(const TIPv6Address& source,
                                          std::chrono::milliseconds maxDelay) {
    // Hop-by-hop options: next header, length 0 (8 bytes), the router alert (type 5, length 2,
    // value 0: a listener discovery message), then a two-byte PadN.
    const std::byte hopByHop[] = {std::byte(NextIcmpv6), std::byte(0), std::byte(5), std::byte(2),
                                  std::byte(0),          std::byte(0), std::byte(1), std::byte(0)};
    // Type, code, checksum, maximum response code (ms, below 32768 as it stands), reserved, the
    // group (:: for every group), S/QRV (robustness 2), QQIC (125 s), no sources.
    std::vector<std::byte> message(IcmpHeader + 24);
    message[0] = std::byte(MulticastQuery);
    // The clamp keeps the cast in range: a negative delay becomes 0 and 40000 ms becomes 32767,
    // while 200 ms goes out unchanged.
    Put16(message, 4,
          static_cast<std::uint16_t>(std::clamp<long long>(maxDelay.count(), 0, 32767)));
    // Byte 24 follows the 4-byte ICMPv6 header, the 2-byte response code, 2 reserved bytes and the
    // 16-byte group. The group and the source count stay zero from the vector's construction.
    message[24] = std::byte(2);
    message[25] = std::byte(125);
    return Packet(source, AllNodesGroup(), ListenerHopLimit, hopByHop, std::move(message));
}
