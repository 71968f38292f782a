/*
 * Checks the ICMPv6 parser, the packet builders and the IPv6 address helpers. Captured packets go
 * through ParseIcmpv6Packet and the fields read are compared with each row; the reject rows first
 * damage a fresh copy of a capture and expect no packet. PatchWord lets a damaged packet keep a
 * valid checksum, and APatchedPacketStillChecks guards that helper, on which many reject rows
 * depend. Built messages are mostly read back through the same parser, except for the listener
 * query, whose bytes are compared directly.
 */
#include "platform/net/Icmpv6Packet.h"
#include "tests/RowName.h"
#include "tests/platform/net/Icmpv6Captures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Icmpv6Protocol;

using Icmpv6Captures::Address;
using Icmpv6Captures::FromHex;

// Only Address and FromHex are brought in from Icmpv6Captures, so in the rows a bare EchoReply is
// the message type, while Icmpv6Captures::EchoReply is the hex string.
struct TCaptureCase {
    const char* Name;
    const char* Hex;
    std::uint8_t Type;
    const char* Source;
    const char* Target; // or empty
    // The MAC from a link-layer address option, or nullopt when the packet carries no such option.
    std::optional<TMacAddress> LinkAddress;
    std::vector<const char*> Groups;
};

class Icmpv6Capture : public testing::TestWithParam<TCaptureCase> {};

TEST_P(Icmpv6Capture, ReadsWhatTheStackSent) {
    const TCaptureCase& c = GetParam();
    const auto packet = ParseIcmpv6Packet(FromHex(c.Hex));
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->Type, c.Type);
    EXPECT_EQ(IPv6Text(packet->Source), c.Source);
    // For rows without a target the parsed field is left unchecked, not required to be zero.
    if (*c.Target) {
        EXPECT_EQ(IPv6Text(packet->Target), c.Target);
    }
    EXPECT_EQ(packet->LinkAddress, c.LinkAddress);
    std::vector<std::string> groups;
    for (const TIPv6Address& group : packet->Groups)
        groups.push_back(IPv6Text(group));
    // The expected names become std::string first; comparing const char* would compare pointers.
    EXPECT_EQ(groups, std::vector<std::string>(c.Groups.begin(), c.Groups.end()));
}

const TMacAddress Host1{0x02, 0x6c, 0x76, 0, 0, 1};
// The MAC inside the source link-layer option of the captured solicitation. It is read from the
// packet, as no Ethernet sender is handed to the parser.
const TMacAddress Host7{0x02, 0x6c, 0x76, 0, 0, 7};
const TMacAddress Router{0x02, 0x6c, 0x76, 0, 0, 0xfe};

// DuplicateProbe does carry an option, a nonce, so its nullopt shows that other option types are
// passed over. ListenerReport has its ICMPv6 part behind a hop-by-hop header, so that row also
// covers stepping over the extension header.
INSTANTIATE_TEST_SUITE_P(Lab, Icmpv6Capture,
                         testing::Values(TCaptureCase{"EchoReply",
                                                      Icmpv6Captures::EchoReply,
                                                      EchoReply,
                                                      "fe80::6c:76ff:fe00:1",
                                                      "",
                                                      std::nullopt,
                                                      {}},
                                         TCaptureCase{"EchoRequest",
                                                      Icmpv6Captures::EchoRequest,
                                                      EchoRequest,
                                                      "fd77::fa",
                                                      "",
                                                      std::nullopt,
                                                      {}},
                                         TCaptureCase{"Solicitation",
                                                      Icmpv6Captures::Solicitation,
                                                      NeighbourSolicitation,
                                                      "fd77::7",
                                                      "fd77::fa",
                                                      Host7,
                                                      {}},
                                         TCaptureCase{"Advertisement",
                                                      Icmpv6Captures::Advertisement,
                                                      NeighbourAdvertisement,
                                                      "fd77::1",
                                                      "fd77::1",
                                                      Host1,
                                                      {}},
                                         TCaptureCase{"DuplicateProbe",
                                                      Icmpv6Captures::DuplicateProbe,
                                                      NeighbourSolicitation,
                                                      "::",
                                                      "fe80::6c:76ff:fe00:1",
                                                      std::nullopt,
                                                      {}},
                                         TCaptureCase{"RouterSolicitation",
                                                      Icmpv6Captures::RouterSolicitation,
                                                      RouterSolicitation,
                                                      "fe80::6c:76ff:fe00:1",
                                                      "",
                                                      Host1,
                                                      {}},
                                         TCaptureCase{"RouterAdvertisement",
                                                      Icmpv6Captures::RouterAdvertisement,
                                                      RouterAdvertisement,
                                                      "fe80::6c:76ff:fe00:fe",
                                                      "",
                                                      Router,
                                                      {}},
                                         TCaptureCase{"ListenerReport",
                                                      Icmpv6Captures::ListenerReport,
                                                      MulticastReportV2,
                                                      "fe80::6c:76ff:fe06:7",
                                                      "",
                                                      std::nullopt,
                                                      {"ff02::1:ff00:7", "ff02::1:ff06:7"}}),
                         RowName);

TEST(Icmpv6Packet, ReadsTheFieldsOfEchoAdvertisementAndPrefix) {
    const auto echo = ParseIcmpv6Packet(FromHex(Icmpv6Captures::EchoReply));
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->EchoId, 0x1234);
    EXPECT_EQ(echo->EchoSeq, 1);
    const auto advertisement = ParseIcmpv6Packet(FromHex(Icmpv6Captures::Advertisement));
    ASSERT_TRUE(advertisement);
    // The flags byte of the capture is 0x60: 0x40 is solicited, 0x20 is override, and the router
    // bit 0x80 is clear.
    EXPECT_TRUE(advertisement->Solicited);
    EXPECT_TRUE(advertisement->Override);
    EXPECT_FALSE(advertisement->Router);
    const auto router = ParseIcmpv6Packet(FromHex(Icmpv6Captures::RouterAdvertisement));
    ASSERT_TRUE(router);
    // Asserted, not expected, because the lines below index the first prefix.
    ASSERT_EQ(router->Prefixes.size(), 1u);
    EXPECT_EQ(IPv6Text(router->Prefixes[0].Prefix), "fd77:0:0:1::");
    EXPECT_EQ(router->Prefixes[0].Length, 64);
    // The prefix option's flags byte is 0xc0, on-link (0x80) plus autonomous (0x40).
    EXPECT_TRUE(router->Prefixes[0].Autonomous);
}

// Sets the 16-bit word at offset and mends the ICMPv6 checksum at checksumOffset by the
// difference alone (an incremental update), so that only the rule under test can reject the packet.
void PatchWord(std::vector<std::byte>& packet, std::size_t offset, std::uint16_t value,
               std::size_t checksumOffset) {
    // Reads a word in network byte order. Offsets must be even, as the checksum adds up words that
    // start at even offsets.
    const auto word = [&](std::size_t at) {
        return std::uint32_t(std::to_integer<unsigned>(packet[at]) << 8 |
                             std::to_integer<unsigned>(packet[at + 1]));
    };
    // The new checksum is ~(~old checksum + ~old word + new word) in ones' complement arithmetic.
    // The old word must be read here, before it is overwritten below.
    std::uint32_t sum = (~word(checksumOffset) & 0xffff) + (~word(offset) & 0xffff) + value;
    // Carries are folded back in twice, because the first fold can carry again: 0x1ffff gives
    // 0x10000, and only the second fold gives 1.
    sum = (sum & 0xffff) + (sum >> 16);
    sum = (sum & 0xffff) + (sum >> 16);
    packet[offset] = std::byte(value >> 8);
    packet[offset + 1] = std::byte(value & 0xff);
    packet[checksumOffset] = std::byte((~sum >> 8) & 0xff);
    packet[checksumOffset + 1] = std::byte(~sum & 0xff);
}

// The rows below hold only if a patched packet still checks: a harmless field patched reads.
TEST(Icmpv6Packet, APatchedPacketStillChecks) {
    auto bytes = FromHex(Icmpv6Captures::EchoReply);
    // The echo id goes from 0x1234 to 0x4321 and the checksum from 0x4448: 0xbbb7 + 0xedcb +
    // 0x4321 = 0x1eca3, folded 0xeca4, inverted 0x135b.
    PatchWord(bytes, HeaderLength + 4, 0x4321, HeaderLength + 2);
    const auto echo = ParseIcmpv6Packet(bytes);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->EchoId, 0x4321);
    auto advertisement = FromHex(Icmpv6Captures::RouterAdvertisement);
    // Bytes 14 and 15 of the source address change from 00fe to 00ff. Addresses count in the
    // checksum through the pudding of the pseudo-header, so this shows that a patch outside the
    // ICMPv6 part is mended too.
    PatchWord(advertisement, 8 + 14, 0x00ff, HeaderLength + 2); // another link-local source
    EXPECT_TRUE(ParseIcmpv6Packet(advertisement));
}

struct TRejectCase {
    const char* Name;
    const char* Hex;
    // Changes the packet in place and may also shorten it.
    std::function<void(std::vector<std::byte>&)> Break;
};

class Icmpv6Reject : public testing::TestWithParam<TRejectCase> {};

TEST_P(Icmpv6Reject, RefusesMalformedOrOffLinkPackets) {
    // Each row decodes its own copy, so damage never reaches another row.
    auto bytes = FromHex(GetParam().Hex);
    GetParam().Break(bytes);
    EXPECT_FALSE(ParseIcmpv6Packet(bytes).has_value());
}

// Offsets in the captured solicitation and advertisement: ICMPv6 starts at 40.
constexpr std::size_t Icmp = HeaderLength;
// Holds where ICMPv6 directly follows the fixed header. The listener report has 8 bytes of
// hop-by-hop header in between, so its row adds them.
constexpr std::size_t Checksum = Icmp + 2;
// Type, code and checksum take 4 bytes, flags or reserved bits another 4 and the target 16, so
// options begin 24 bytes in.
constexpr std::size_t FirstOption = Icmp + 24;

// Hop limit (byte 7) and version (byte 0) lie outside the checksum, so those rows write them
// directly. Solicitations must arrive with hop limit 255, which forwarding lowers, so 254 is
// already too low; a report needs 1. Option lengths count units of 8 bytes: 0x0200 claims none,
// which would never advance a walk over the options, and 0x0202 claims 16 where 8 remain. 0x0101
// turns the probe's nonce into a source link-layer address, which a packet from :: may not carry.
INSTANTIATE_TEST_SUITE_P(
    Rules, Icmpv6Reject,
    testing::Values(
        TRejectCase{"Empty", Icmpv6Captures::EchoReply, [](auto& b) { b.clear(); }},
        TRejectCase{"HeaderCut", Icmpv6Captures::EchoReply, [](auto& b) { b.resize(39); }},
        TRejectCase{"PayloadCut", Icmpv6Captures::Solicitation, [](auto& b) { b.pop_back(); }},
        TRejectCase{"NotVersion6", Icmpv6Captures::EchoReply,
                    [](auto& b) { b[0] = std::byte(0x45); }},
        TRejectCase{"WrongChecksum", Icmpv6Captures::EchoReply,
                    [](auto& b) { b[Checksum] ^= std::byte(1); }},
        TRejectCase{"CodeNotZero", Icmpv6Captures::Solicitation,
                    [](auto& b) { PatchWord(b, Icmp, 0x8701, Checksum); }},
        TRejectCase{"UnknownType", Icmpv6Captures::EchoReply,
                    [](auto& b) { PatchWord(b, Icmp, 0x0100, Checksum); }},
        TRejectCase{"SolicitationCrossedARouter", Icmpv6Captures::Solicitation,
                    [](auto& b) { b[7] = std::byte(254); }},
        TRejectCase{"RouterSolicitationCrossedARouter", Icmpv6Captures::RouterSolicitation,
                    [](auto& b) { b[7] = std::byte(64); }},
        TRejectCase{"ReportOffLink", Icmpv6Captures::ListenerReport,
                    [](auto& b) { b[7] = std::byte(2); }},
        TRejectCase{"OptionOfLengthZero", Icmpv6Captures::Advertisement,
                    [](auto& b) { PatchWord(b, FirstOption, 0x0200, Checksum); }},
        TRejectCase{"OptionLongerThanPacket", Icmpv6Captures::Advertisement,
                    [](auto& b) { PatchWord(b, FirstOption, 0x0202, Checksum); }},
        TRejectCase{"ProbeNamingALinkAddress", Icmpv6Captures::DuplicateProbe,
                    [](auto& b) { PatchWord(b, FirstOption, 0x0101, Checksum); }},
        TRejectCase{"ReportRecordsCut", Icmpv6Captures::ListenerReport,
                    // The record count (after the 8-byte hop-by-hop header) says three.
                    [](auto& b) { PatchWord(b, Icmp + 8 + 6, 3, Icmp + 8 + 2); }},
        // The advertisement's source moved to fd77::fe (the checksum mended word by word).
        TRejectCase{"RouterAdvertisementNotFromLinkLocal", Icmpv6Captures::RouterAdvertisement,
                    [](auto& b) { PatchWord(b, 8, 0xfd77, Checksum); }},
        TRejectCase{"MulticastSource", Icmpv6Captures::EchoReply,
                    [](auto& b) { b[8] = std::byte(0xff); }}),
    RowName);

TEST(Icmpv6Packet, BuiltMessagesReadBackWithTheirScope) {
    const TMacAddress mac{0x02, 0x6c, 0x76, 0, 0, 0xfa};
    const auto self = Address("fe80::6c:76ff:fe00:fa");
    const auto echo = ParseIcmpv6Packet(BuildEchoRequest(self, AllNodesGroup(), 7, 9));
    ASSERT_TRUE(echo);
    // Hop limit 1 keeps the echo on the link, as no router forwards it.
    EXPECT_EQ(echo->HopLimit, 1);
    EXPECT_EQ(IPv6Text(echo->Destination), "ff02::1");
    EXPECT_EQ(echo->EchoSeq, 9);

    const auto probe =
        ParseIcmpv6Packet(BuildNeighbourSolicitation(TIPv6Address{}, Address("fd77::1:2:3"), mac));
    ASSERT_TRUE(probe);
    // Neighbour discovery needs 255, since a receiver takes a lower value as a sign that the
    // packet crossed a router.
    EXPECT_EQ(probe->HopLimit, 255);
    // The low 24 bits of fd77::1:2:3 are 02:00:03, appended to ff02::1:ff00:0/104.
    EXPECT_EQ(IPv6Text(probe->Destination), "ff02::1:ff02:3");
    // The MAC was passed in but must be left out, because the source is unspecified. The same call
    // with a held source, below, does include it.
    EXPECT_EQ(probe->LinkAddress, std::nullopt);

    const auto asked = ParseIcmpv6Packet(BuildNeighbourSolicitation(self, Address("fd77::1"), mac));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->LinkAddress, mac);

    // A query is no message this parser reads; its frame is checked by hand instead.
    const auto query = BuildListenerQuery(self, std::chrono::milliseconds(200));
    // The fixed header, 8 bytes of hop-by-hop options and a 28-byte query: 8 of ICMPv6 header, 16
    // of group address and 4 of further query fields.
    ASSERT_EQ(query.size(), HeaderLength + 8 + 28);
    EXPECT_EQ(query[6], std::byte(NextHopByHop));
    EXPECT_EQ(query[7], std::byte(1));
    // Byte 2 of the hop-by-hop header is the type of its first option, after the next header and
    // length bytes.
    EXPECT_EQ(query[HeaderLength + 2], std::byte(5)); // router alert
    EXPECT_EQ(query[HeaderLength + 8], std::byte(MulticastQuery));
    // The low byte of the maximum response field, which counts milliseconds, so 200 ms is stored
    // as 200.
    EXPECT_EQ(query[HeaderLength + 8 + 5], std::byte(200));
}

struct TKindCase {
    const char* Name;
    const char* Address;
    TIPv6Kind Kind;
};

class IPv6KindOf : public testing::TestWithParam<TKindCase> {};

TEST_P(IPv6KindOf, NamesTheReach) {
    EXPECT_EQ(KindOf(Address(GetParam().Address)), GetParam().Kind);
}

// The rows sit at the edges of the ranges. Link-local is fe80::/10, so febf is the last first
// group inside and fec0 the first one outside. Unique local is fc00::/7, which covers fc and fd,
// while fbff lies just below it.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, IPv6KindOf,
    testing::Values(TKindCase{"LinkLocal", "fe80::1", TIPv6Kind::LinkLocal},
                    TKindCase{"LinkLocalEnd", "febf:ffff::1", TIPv6Kind::LinkLocal},
                    TKindCase{"SiteLocalIsGlobal", "fec0::1", TIPv6Kind::Global},
                    TKindCase{"UniqueLocalFc", "fc00::1", TIPv6Kind::UniqueLocal},
                    TKindCase{"UniqueLocalFd", "fd77::1", TIPv6Kind::UniqueLocal},
                    TKindCase{"BelowUniqueLocal", "fbff::1", TIPv6Kind::Global},
                    TKindCase{"Global", "2001:db8::1", TIPv6Kind::Global}),
    RowName);

TEST(IPv6Address, ParsesOnlyWhatInetPtonTakes) {
    EXPECT_TRUE(ParseIPv6("fd77::1"));
    EXPECT_TRUE(ParseIPv6("::ffff:10.77.0.1"));
    // A zone, a prefix length and blanks on either side are refused, not trimmed; so are a plain
    // IPv4 address and nine groups.
    for (const char* text : {"", "fe80::1%eth0", "fd77::1/64", "fd77:::1", " fd77::1", "10.77.0.1",
                             "fd77::1 ", "1:2:3:4:5:6:7:8:9"})
        EXPECT_FALSE(ParseIPv6(text)) << text;
    // The kernel formed fe80::6c:76ff:fe00:1 for the lab's host 1, 02:6c:76:00:00:01.
    EXPECT_EQ(IPv6Text(Eui64Address(Address("fe80::"), {0x02, 0x6c, 0x76, 0, 0, 1})),
              "fe80::6c:76ff:fe00:1");
    // 3c becomes 3e by flipping bit 0x02, and ff:fe goes between fb and 10. The prefix has a
    // nonzero fourth group, which must survive.
    EXPECT_EQ(IPv6Text(Eui64Address(Address("fd77:0:0:1::"), {0x3c, 0x22, 0xfb, 0x10, 0x20, 0x30})),
              "fd77::1:3e22:fbff:fe10:2030");
    // The group is ff02::1:ffab:cdef, and its last 32 bits follow 33:33 in the MAC.
    EXPECT_EQ(MulticastMac(SolicitedNodeGroup(Address("fd77::ab:cdef"))),
              (TMacAddress{0x33, 0x33, 0xff, 0xab, 0xcd, 0xef}));
}

} // namespace
