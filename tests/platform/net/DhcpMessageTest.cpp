#include "platform/net/DhcpMessage.h"
#include "tests/RowName.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

namespace {

using namespace DhcpTestBytes;

TEST(DhcpMessage, ReadsARequestWithItsAddressNameAndClientId) {
    const auto bytes =
        Message(1, 0x12345678, Mac5, {53,  1,   3,   50,  4,  10, 77, 0, 60, 12, 7, 'p', 'r', 'i',
                                      'n', 't', 'e', 'r', 61, 7,  1,  2, 0,  0,  0, 0,   5,   255});
    const auto message = ParseDhcpMessage(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Op, DhcpProtocol::OpRequest);
    EXPECT_EQ(message->Type, TDhcpMessageType::Request);
    EXPECT_EQ(message->TransactionId, 0x12345678u);
    EXPECT_EQ(message->ClientMac, Mac5);
    EXPECT_EQ(message->RequestedAddress, Ip("10.77.0.60"));
    EXPECT_EQ(message->HostName, "printer");
    EXPECT_EQ(message->ClientId, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0, 5}));
    EXPECT_FALSE(message->ClientAddress);
    EXPECT_FALSE(message->YourAddress);
}

TEST(DhcpMessage, ReadsAnOfferWithWhatTheServerGives) {
    auto bytes = Message(2, 7, Mac5, {53,  1,  2,  54, 4,  10, 77, 0, 2, 1,    4,    255, 255,
                                      255, 0,  3,  4,  10, 77, 0,  1, 6, 8,    10,   77,  0,
                                      2,   10, 77, 0,  3,  51, 4,  0, 0, 0x0e, 0x10, 255});
    SetAddress(bytes, YourAddressOffset, {10, 77, 0, 55});
    bytes[10] = std::byte{0x80}; // the broadcast flag
    const auto message = ParseDhcpMessage(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, TDhcpMessageType::Offer);
    EXPECT_TRUE(message->Broadcast);
    EXPECT_EQ(message->YourAddress, Ip("10.77.0.55"));
    EXPECT_EQ(message->ServerId, Ip("10.77.0.2"));
    EXPECT_EQ(message->SubnetMask, Ip("255.255.255.0"));
    EXPECT_EQ(message->Routers, (std::vector{Ip("10.77.0.1")}));
    EXPECT_EQ(message->DnsServers, (std::vector{Ip("10.77.0.2"), Ip("10.77.0.3")}));
    EXPECT_EQ(message->LeaseSeconds, 3600u);
}

TEST(DhcpMessage, PadsAreSkippedAndTheNameEndsAtANul) {
    const auto message =
        ParseDhcpMessage(Message(1, 1, Mac5, {0, 0, 53, 1, 1, 0, 12, 4, 'c', 'a', 0, 'x', 255}));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, TDhcpMessageType::Discover);
    EXPECT_EQ(message->HostName, "ca");
}

TEST(DhcpMessage, AnOptionGivenTwiceIsJoined) {
    const auto message = ParseDhcpMessage(
        Message(1, 1, Mac5, {12, 3, 'l', 'o', 'n', 53, 1, 1, 12, 2, 'g', '1', 255}));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->HostName, "long1");
}

// Option 52 moves options into the file field (1), the sname field (2) or both (3).
struct TOverloadCase {
    const char* Name;
    int Fields;
    bool FileRead;
    bool SnameRead;
};

class DhcpOverload : public testing::TestWithParam<TOverloadCase> {};

TEST_P(DhcpOverload, ReadsTheNamedFieldsAsOptions) {
    const TOverloadCase& c = GetParam();
    auto bytes = Message(1, 1, Mac5, {53, 1, 3, 52, 1, std::uint8_t(c.Fields), 255});
    PutOptions(bytes, DhcpProtocol::FileOffset, {12, 4, 'f', 'i', 'l', 'e', 255});
    PutOptions(bytes, DhcpProtocol::SnameOffset, {50, 4, 10, 77, 0, 9, 255});
    const auto message = ParseDhcpMessage(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->HostName, c.FileRead ? "file" : "");
    EXPECT_EQ(message->RequestedAddress.has_value(), c.SnameRead);
}

INSTANTIATE_TEST_SUITE_P(Fields, DhcpOverload,
                         testing::Values(TOverloadCase{"file", 1, true, false},
                                         TOverloadCase{"sname", 2, false, true},
                                         TOverloadCase{"both", 3, true, true}),
                         RowName);

// Damaged messages: each is refused whole, never read past its end.
struct TMalformedCase {
    const char* Name;
    std::vector<std::uint8_t> Options;
    std::size_t Length; // the message cut to this many bytes; 0 keeps it whole
    int HardwareLength;
    bool CookieBroken;
};

class DhcpMalformed : public testing::TestWithParam<TMalformedCase> {};

TEST_P(DhcpMalformed, IsRefused) {
    const TMalformedCase& c = GetParam();
    auto bytes = Message(1, 1, Mac5, c.Options);
    bytes[2] = std::byte(c.HardwareLength);
    if (c.CookieBroken)
        bytes[DhcpProtocol::CookieOffset] = std::byte{0};
    if (c.Length)
        bytes.resize(c.Length);
    EXPECT_FALSE(ParseDhcpMessage(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DhcpMalformed,
    testing::Values(TMalformedCase{"no_message_type", {12, 1, 'a', 255}, 0, 6, false},
                    TMalformedCase{"unknown_message_type", {53, 1, 9, 255}, 0, 6, false},
                    TMalformedCase{"type_of_two_bytes", {53, 2, 1, 1, 255}, 0, 6, false},
                    TMalformedCase{"option_past_the_end", {53, 1, 1, 12, 40, 'a'}, 0, 6, false},
                    TMalformedCase{"length_byte_missing", {53, 1, 1, 12}, 0, 6, false},
                    TMalformedCase{
                        "overload_of_two_bytes", {53, 1, 1, 52, 2, 1, 1, 255}, 0, 6, false},
                    TMalformedCase{"header_cut_short", {53, 1, 1, 255}, 200, 6, false},
                    TMalformedCase{"no_cookie", {53, 1, 1, 255}, 0, 6, true},
                    TMalformedCase{"not_an_ethernet_address", {53, 1, 1, 255}, 0, 16, false}),
    RowName);

TEST(DhcpMessage, AnOverloadedFieldRunningPastItsEndIsRefused) {
    auto bytes = Message(1, 1, Mac5, {53, 1, 3, 52, 1, 2, 255});
    PutOptions(bytes, DhcpProtocol::SnameOffset + DhcpProtocol::SnameLength - 2, {12, 9});
    EXPECT_FALSE(ParseDhcpMessage(bytes));
}

TEST(DhcpDiscover, ReadsBackAsABroadcastDiscoverFromTheMac) {
    const auto bytes = BuildDhcpDiscover(Mac5, 0xdeadbeef);
    EXPECT_GE(bytes.size(), 300u);
    const auto message = ParseDhcpMessage(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Op, DhcpProtocol::OpRequest);
    EXPECT_EQ(message->Type, TDhcpMessageType::Discover);
    EXPECT_EQ(message->TransactionId, 0xdeadbeefu);
    EXPECT_TRUE(message->Broadcast);
    EXPECT_EQ(message->ClientMac, Mac5);
    EXPECT_FALSE(message->ClientAddress);
    EXPECT_FALSE(message->RequestedAddress);
    EXPECT_EQ(message->ClientId, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0, 5}));
}

} // namespace
