/*
 * Builds one small UDP packet and checks it from both sides: the parser must read back what the
 * builder was given, and a checksum sum written here, apart from the code under test, must come
 * out right. The same packet is then padded, to show that the length comes from its headers, or
 * damaged in one place per row, to show that the parser refuses it.
 */
#include "platform/net/UdpDatagram.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

const std::vector<std::byte> Hello = {std::byte{'h'}, std::byte{'i'}, std::byte{'!'}};

// Gives 31 bytes: 20 of IP header, 8 of UDP header and 3 of payload. The offsets in the damage
// table count from the start of this packet.
std::vector<std::byte> Packet() {
    return BuildUdpDatagram(Ip("10.77.0.2"), Ip("255.255.255.255"), 67, 68, Hello);
}

// The ones' complement sum over a correct header (or the UDP pseudo-header and datagram) is
// all ones.
std::uint32_t OnesSum(const std::vector<std::byte>& bytes, std::size_t from, std::size_t to,
                      std::uint32_t sum = 0) {
    // Adds big-endian 16-bit words. The datagram has 11 bytes, so its last one, '!', has no
    // partner and counts as 0x2100.
    for (std::size_t i = from; i < to; i += 2)
        sum += std::to_integer<std::uint32_t>(bytes[i]) << 8 |
               (i + 1 < to ? std::to_integer<std::uint32_t>(bytes[i + 1]) : 0);
    // Folds the carries back in until 16 bits remain: 0x2fffd becomes 0xfffd + 2 = 0xffff.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return sum;
}

TEST(UdpDatagram, ABuiltPacketReadsBackWithCorrectChecksums) {
    const auto packet = Packet();
    ASSERT_EQ(packet.size(), 20u + 8u + 3u);
    const auto datagram = ParseUdpDatagram(packet);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->Source, Ip("10.77.0.2"));
    EXPECT_EQ(datagram->Destination, Ip("255.255.255.255"));
    EXPECT_EQ(datagram->SourcePort, 67);
    EXPECT_EQ(datagram->DestinationPort, 68);
    EXPECT_EQ(std::vector(datagram->Payload.begin(), datagram->Payload.end()), Hello);
    EXPECT_EQ(OnesSum(packet, 0, 20), 0xffffu);
    // Bytes 12 to 19 are the two addresses; 17 is UDP's protocol number and 11 the datagram's
    // length, 8 + 3.
    const std::uint32_t pseudo = OnesSum(packet, 12, 20) + 17 + 11;
    EXPECT_EQ(OnesSum(packet, 20, packet.size(), pseudo), 0xffffu);
}

TEST(UdpDatagram, EthernetPaddingAfterThePacketIsLeftOut) {
    auto packet = Packet();
    packet.resize(60);
    const auto datagram = ParseUdpDatagram(packet);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->Payload.size(), 3u);
}

struct TDamage {
    const char* Name;
    std::size_t Offset;
    int Value;
    std::size_t Length; // cut to this length; 0 keeps it
};

class UdpDatagramDamaged : public testing::TestWithParam<TDamage> {};

TEST_P(UdpDatagramDamaged, IsRefused) {
    const TDamage& c = GetParam();
    auto packet = Packet();
    // An offset past the end changes no byte, which is how the row that only cuts the packet uses
    // 99.
    if (c.Offset < packet.size())
        packet[c.Offset] = std::byte(c.Value);
    if (c.Length)
        packet.resize(c.Length);
    EXPECT_FALSE(ParseUdpDatagram(packet));
}

// Byte 0 holds version and header length, so 0x44 claims 16 bytes where 20 is the least. Bytes 6
// and 7 hold the fragment flag and offset. Bytes 3 and 25 are the low bytes of the IP and UDP
// lengths, whose true values are 31 and 11.
INSTANTIATE_TEST_SUITE_P(Cases, UdpDatagramDamaged,
                         testing::Values(TDamage{"ipv6", 0, 0x65, 0},
                                         TDamage{"short_ihl", 0, 0x44, 0}, TDamage{"tcp", 9, 6, 0},
                                         TDamage{"more_fragments", 6, 0x20, 0},
                                         TDamage{"a_later_fragment", 7, 1, 0},
                                         TDamage{"total_past_the_bytes", 3, 200, 0},
                                         TDamage{"udp_length_past_the_packet", 25, 40, 0},
                                         TDamage{"udp_length_below_its_header", 25, 4, 0},
                                         TDamage{"cut_in_the_ip_header", 99, 0, 12}),
                         RowName);

} // namespace
