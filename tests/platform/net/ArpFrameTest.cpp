/*
 * Tests reading and writing ARP packets as raw bytes, starting at the hardware type with no
 * Ethernet header before it. The parser's table takes one valid reply, changes at most one byte
 * and the length, and expects either a rejection or the decoded fields. The builder is compared
 * with a packet written out by hand and then fed to the parser, so the two have to agree on the
 * layout.
 */
#include "platform/net/ArpFrame.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int value : values)
        out.push_back(std::byte(value));
    return out;
}

// A reply from 10.77.0.5 (02:00:00:00:00:05) to 10.77.0.250 (02:00:00:00:00:fa), as on the wire.
std::vector<std::byte> Reply() {
    return Bytes({0x00, 0x01, 0x08, 0x00, 6, 4,    0x00, 0x02,       // htype, ptype, hlen, plen, op
                  0x02, 0,    0,    0,    0, 0x05, 10,   77,   0, 5, // sender MAC, sender IP
                  0x02, 0,    0,    0,    0, 0xfa, 10,   77,   0, 250}); // target MAC, target IP
}

struct TParseCase {
    const char* Name;
    std::size_t Offset; // byte to change, or npos
    int Value;
    std::size_t Length; // frame length after the change (longer = zero padding)
    bool Accepted;
    std::uint16_t Op;
};

class ArpFrameParse : public testing::TestWithParam<TParseCase> {};

TEST_P(ArpFrameParse, AcceptsOnlyWellFormedIPv4OverEthernet) {
    const TParseCase& c = GetParam();
    auto frame = Reply();
    // The byte is changed while the frame still has all its 28 bytes; after a cut to 8 or 0 the
    // offset could lie past the end. Growing the vector appends zero bytes.
    if (c.Offset != std::string::npos)
        frame[c.Offset] = std::byte(c.Value);
    frame.resize(c.Length);

    const auto packet = ParseArpPacket(frame);
    // A mismatch ends the test here, so an empty packet is never dereferenced below. For rejected
    // rows the Op column is not read.
    ASSERT_EQ(packet.has_value(), c.Accepted);
    if (!c.Accepted)
        return;
    EXPECT_EQ(packet->Op, c.Op);
    EXPECT_EQ(packet->SenderIp, Ip("10.77.0.5"));
    EXPECT_EQ(packet->TargetIp, Ip("10.77.0.250"));
    EXPECT_EQ(packet->SenderMac, (TMacAddress{0x02, 0, 0, 0, 0, 0x05}));
    EXPECT_EQ(packet->TargetMac, (TMacAddress{0x02, 0, 0, 0, 0, 0xfa}));
}

constexpr auto None = std::string::npos;

// Offsets count from the start of Reply. Request sets byte 7, turning op 0x0002 into 0x0001;
// HardwareTypeHighByte makes the type 0x0101, which a check of the low byte alone would accept. Of
// the lengths, 27 cuts off the last byte of the target IP, and 46, Ethernet's smallest payload,
// adds 18 bytes that must be ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ArpFrameParse,
                         testing::Values(TParseCase{"Reply", None, 0, 28, true, 2},
                                         TParseCase{"Request", 7, 1, 28, true, 1},
                                         TParseCase{"EthernetPadding", None, 0, 46, true, 2},
                                         TParseCase{"OneByteShort", None, 0, 27, false, 0},
                                         TParseCase{"HeaderOnly", None, 0, 8, false, 0},
                                         TParseCase{"Empty", None, 0, 0, false, 0},
                                         TParseCase{"Ieee802Hardware", 1, 6, 28, false, 0},
                                         TParseCase{"HardwareTypeHighByte", 0, 1, 28, false, 0},
                                         TParseCase{"Ipv6Protocol", 2, 0x86, 28, false, 0},
                                         TParseCase{"HardwareLength8", 4, 8, 28, false, 0},
                                         TParseCase{"ProtocolLength16", 5, 16, 28, false, 0}),
                         RowName);

TEST(ArpFrameBuild, RequestCarriesSenderAndTargetWithZeroTargetMac) {
    const auto frame =
        BuildArpRequest({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, Ip("10.77.0.250"), Ip("10.77.0.17"));
    const auto expected =
        Bytes({0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x01, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
               10,   77,   0,    250,  0, 0, 0,    0,    0,    0,    10,   77,   0,    17});
    // Copied into a vector so that it can be compared with what Bytes returns. The six zeros at
    // bytes 18 to 23 are the target MAC, which a request is there to find out.
    EXPECT_EQ(std::vector<std::byte>(frame.begin(), frame.end()), expected);
}

TEST(ArpFrameBuild, RequestParsesBackAsRequest) {
    const TMacAddress mac{0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
    const auto frame = BuildArpRequest(mac, Ip("192.168.7.1"), Ip("192.168.7.200"));
    const auto packet = ParseArpPacket(frame);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Op, ArpProtocol::OpRequest);
    EXPECT_EQ(packet->SenderMac, mac);
    EXPECT_EQ(packet->SenderIp, Ip("192.168.7.1"));
    EXPECT_EQ(packet->TargetIp, Ip("192.168.7.200"));
}

} // namespace
