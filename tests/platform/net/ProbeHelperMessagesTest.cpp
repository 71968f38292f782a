#include "platform/net/ProbeHelperMessages.h"

#include "Ip.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::byte>;

Bytes Frame(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int value : values)
        bytes.push_back(std::byte(value));
    return bytes;
}

// A frame of the version, the kind and its payload, the payload's length filled in.
Bytes Message(int kind, std::initializer_list<int> payload) {
    Bytes bytes = Frame({1, kind, 0, static_cast<int>(payload.size())});
    const Bytes rest = Frame(payload);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

TProbeResult Conflict() {
    TProbeResult result{TProbeOutcome::Answered, TMacAddress{2, 0, 0, 0, 0, 5}};
    result.OtherMacs = {TMacAddress{2, 0, 0, 0, 0, 6}, TMacAddress{2, 0, 0, 0, 0, 7}};
    return result;
}

std::vector<TProbeHelperMessage> EveryKind() {
    TProbeHelperPacket packet;
    packet.Origin.OtherHost = true;
    packet.Origin.VlanId = 7;
    packet.Bytes = Bytes(28, std::byte{0x42});
    TProbeHelperResults results;
    results.Results = {{Ip("10.77.0.5"), Conflict()},
                       {Ip("10.77.0.6"), {TProbeOutcome::NotAnswered, std::nullopt}},
                       {Ip("10.77.0.7"), {TProbeOutcome::Failed, std::nullopt, "eth0 is down"}}};
    TProbeHelperDhcpPacket dhcp;
    dhcp.Origin = {TMacAddress{2, 0, 0, 0, 0, 9}, true};
    dhcp.Bytes = Bytes(30, std::byte{0x43});
    TDhcpOffer offer{Ip("10.77.0.2"),     TMacAddress{2, 0, 0, 0, 0, 2},
                     Ip("10.77.0.50"),    Ip("255.255.255.0"),
                     {Ip("10.77.0.1")},   {Ip("10.77.0.2"), Ip("10.77.0.3")},
                     std::uint32_t{43200}};
    return {TProbeHelperReady{},
            TProbeHelperRefused{TErrorCode::NotConnected, "10.9.0.0/24 is not directly connected"},
            results,
            TProbeHelperRunDone{},
            packet,
            TProbeHelperLinkDown{"receive: Network is down"},
            dhcp,
            TProbeHelperDhcpOffer{offer},
            TProbeHelperSightings{{{TMacAddress{2, 0, 0, 0, 0, 5}, *ParseIPv6("fe80::5")},
                                   {TMacAddress{2, 0, 0, 0, 0, 6}, *ParseIPv6("fd77::6")}}}};
}

void ExpectSameResult(const TProbeResult& got, const TProbeResult& want) {
    EXPECT_EQ(got.Outcome, want.Outcome);
    EXPECT_EQ(got.Mac, want.Mac);
    EXPECT_EQ(got.OtherMacs, want.OtherMacs);
    EXPECT_EQ(got.Error, want.Error);
}

TEST(ProbeHelperMessages, EveryKindReadsBackAsWritten) {
    for (const TProbeHelperMessage& message : EveryKind()) {
        const Bytes frame = EncodeProbeHelperMessage(message);
        EXPECT_EQ(frame[0], std::byte{ProbeHelperWire::Version});
        EXPECT_EQ(std::to_integer<std::size_t>(frame[1]), message.index() + 1);
        const auto parsed = ParseProbeHelperMessage(frame);
        ASSERT_TRUE(parsed) << "kind " << message.index() + 1;
        ASSERT_EQ(parsed->index(), message.index());
        if (const auto* results = std::get_if<TProbeHelperResults>(&message)) {
            const auto& got = std::get<TProbeHelperResults>(*parsed).Results;
            ASSERT_EQ(got.size(), results->Results.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].first, results->Results[i].first);
                ExpectSameResult(got[i].second, results->Results[i].second);
            }
        } else if (const auto* packet = std::get_if<TProbeHelperPacket>(&message)) {
            const auto& got = std::get<TProbeHelperPacket>(*parsed);
            EXPECT_EQ(got.Bytes, packet->Bytes);
            EXPECT_EQ(got.Origin.OtherHost, true);
            EXPECT_EQ(got.Origin.Outgoing, false);
            EXPECT_EQ(got.Origin.VlanId, std::optional<std::uint16_t>(7));
        } else if (const auto* dhcp = std::get_if<TProbeHelperDhcpPacket>(&message)) {
            const auto& got = std::get<TProbeHelperDhcpPacket>(*parsed);
            EXPECT_EQ(got.Bytes, dhcp->Bytes);
            EXPECT_EQ(got.Origin.Source, dhcp->Origin.Source);
            EXPECT_TRUE(got.Origin.Outgoing);
        } else if (const auto* offer = std::get_if<TProbeHelperDhcpOffer>(&message)) {
            const TDhcpOffer& got = std::get<TProbeHelperDhcpOffer>(*parsed).Offer;
            EXPECT_EQ(got.ServerId, offer->Offer.ServerId);
            EXPECT_EQ(got.ServerMac, offer->Offer.ServerMac);
            EXPECT_EQ(got.Offered, offer->Offer.Offered);
            EXPECT_EQ(got.Mask, offer->Offer.Mask);
            EXPECT_EQ(got.Routers, offer->Offer.Routers);
            EXPECT_EQ(got.DnsServers, offer->Offer.DnsServers);
            EXPECT_EQ(got.LeaseSeconds, offer->Offer.LeaseSeconds);
        } else {
            EXPECT_EQ(EncodeProbeHelperMessage(*parsed), frame);
        }
    }
}

struct TMalformedRow {
    const char* Name;
    Bytes Frame;
};

class ProbeHelperMalformed : public testing::TestWithParam<TMalformedRow> {};

TEST_P(ProbeHelperMalformed, IsRefused) {
    EXPECT_FALSE(ParseProbeHelperMessage(GetParam().Frame));
}

// Results frame: version 1, kind 3, length, count 1, address, outcome, hasMac, others, text.
INSTANTIATE_TEST_SUITE_P(
    Frames, ProbeHelperMalformed,
    testing::Values(
        TMalformedRow{"Empty", {}}, TMalformedRow{"HeaderCut", Frame({1, 1, 0})},
        TMalformedRow{"OtherVersion", Frame({2, 1, 0, 0})},
        TMalformedRow{"KindZero", Frame({1, 0, 0, 0})},
        TMalformedRow{"KindUnknown", Frame({1, 10, 0, 0})},
        TMalformedRow{"LengthLonger", Frame({1, 1, 0, 1})},
        TMalformedRow{"LengthShorter", Frame({1, 4, 0, 0, 9})},
        TMalformedRow{"ReadyWithPayload", Frame({1, 1, 0, 1, 0})},
        TMalformedRow{"ErrorKindUnknown", Frame({1, 2, 0, 3, 9, 0, 0})},
        TMalformedRow{"TextPastEnd", Frame({1, 2, 0, 4, 2, 0, 5, 'x'})},
        TMalformedRow{"OutcomeUnknown", Frame({1, 3, 0, 11, 0, 1, 10, 77, 0, 5, 3, 0, 0, 0, 0})},
        TMalformedRow{"MacFlagTwo", Frame({1, 3, 0, 11, 0, 1, 10, 77, 0, 5, 0, 2, 0, 0, 0})},
        TMalformedRow{"MoreResultsThanSent",
                      Frame({1, 3, 0, 11, 0, 2, 10, 77, 0, 5, 1, 0, 0, 0, 0})},
        TMalformedRow{"TooManyMacs", Frame({1, 3, 0, 11, 0, 1, 10, 77, 0, 5, 0, 0, 17, 0, 0})},
        TMalformedRow{"ByteLeftOver", Frame({1, 3, 0, 12, 0, 1, 10, 77, 0, 5, 1, 0, 0, 0, 0, 0})},
        TMalformedRow{"PacketFlagUnknown", Frame({1, 5, 0, 4, 8, 0, 0, 0})},
        TMalformedRow{"UntaggedWithVlan", Frame({1, 5, 0, 4, 0, 0, 7, 0})},
        TMalformedRow{"PacketTooLong", Frame({1, 5, 0, 4, 0, 0, 0, 129})},
        // DHCP packet: flags, source MAC, length (two bytes), bytes.
        TMalformedRow{"DhcpPacketFlagUnknown", Message(7, {2, 2, 0, 0, 0, 0, 9, 0, 0})},
        TMalformedRow{"DhcpPacketTooLong", Message(7, {0, 2, 0, 0, 0, 0, 9, 0x05, 0xdd})},
        TMalformedRow{"DhcpPacketCut", Message(7, {0, 2, 0, 0, 0, 0, 9, 0, 2, 0x45})},
        // Offer: server, MAC, offered, mask flag (and mask), routers, DNS, lease flag.
        TMalformedRow{"OfferMaskFlagTwo",
                      Message(8, {10, 77, 0, 2, 2, 0, 0, 0, 0, 2, 10, 77, 0, 50, 2, 0, 0, 0})},
        TMalformedRow{"OfferTooManyRouters",
                      Message(8, {10, 77, 0, 2, 2, 0, 0, 0, 0, 2, 10, 77, 0, 50, 0, 65, 0, 0})},
        TMalformedRow{"OfferWithoutLeaseFlag",
                      Message(8, {10, 77, 0, 2, 2, 0, 0, 0, 0, 2, 10, 77, 0, 50, 0, 0, 0})},
        TMalformedRow{"SightingCut", Frame({1, 9, 0, 8, 0, 1, 2, 0, 0, 0, 0, 5})},
        // 513 sightings announced: more than one message may carry.
        TMalformedRow{"TooManySightings", Frame({1, 9, 0, 2, 2, 1})}),
    RowName);

TEST(ProbeHelperMessages, ATextPastItsBoundIsRefused) {
    Bytes frame = Frame({1, 6, 0, 0, 0x04, 0x01});
    frame.resize(frame.size() + 0x401, std::byte{'x'});
    frame[2] = std::byte((frame.size() - 4) >> 8);
    frame[3] = std::byte((frame.size() - 4) & 0xFF);
    EXPECT_FALSE(ParseProbeHelperMessage(frame));
}

// Whatever a frame's bytes, the parser gives a message that writes back to exactly those bytes,
// or none: every cut of a valid frame, every value at every position, and random frames.
TEST(ProbeHelperMessages, AnyFrameParsesToItsOwnBytesOrNothing) {
    const auto holds = [](const Bytes& frame) {
        const auto parsed = ParseProbeHelperMessage(frame);
        return !parsed || EncodeProbeHelperMessage(*parsed) == frame;
    };
    std::size_t parsedCount = 0, tried = 0;
    for (const TProbeHelperMessage& message : EveryKind()) {
        const Bytes frame = EncodeProbeHelperMessage(message);
        for (std::size_t cut = 0; cut < frame.size(); ++cut, ++tried)
            ASSERT_FALSE(ParseProbeHelperMessage(std::span(frame).first(cut))) << cut;
        for (std::size_t at = 0; at < frame.size(); ++at)
            for (int value = 0; value < 256; ++value, ++tried) {
                Bytes changed = frame;
                changed[at] = std::byte(value);
                ASSERT_TRUE(holds(changed)) << "byte " << at << " = " << value;
                parsedCount += ParseProbeHelperMessage(changed).has_value();
            }
    }
    std::mt19937 random(27);
    for (int i = 0; i < 200000; ++i, ++tried) {
        Bytes frame(4 + random() % 40);
        for (std::byte& byte : frame)
            byte = std::byte(random() % 4 == 0 ? random() % 8 : random());
        frame[0] = std::byte{1};
        frame[2] = std::byte{0};
        if (random() % 2)
            frame[3] = std::byte(frame.size() - 4);
        ASSERT_TRUE(holds(frame)) << i;
    }
    EXPECT_GT(parsedCount, 0u);
    EXPECT_GT(tried, 200000u);
}

TEST(ProbeHelperMessages, ManyResultsGoInFramesThatFit) {
    std::vector<std::pair<std::uint32_t, TProbeResult>> pending;
    for (std::uint32_t i = 0; i < 3000; ++i)
        pending.emplace_back(
            i, TProbeResult{TProbeOutcome::Failed, std::nullopt, std::string(300 + i % 900, 'e')});
    std::uint32_t next = 0;
    int frames = 0;
    while (!pending.empty()) {
        const Bytes frame = EncodeProbeHelperMessage(TakeProbeResults(pending));
        ASSERT_LE(frame.size(), ProbeHelperWire::MaxFrameBytes);
        const auto parsed = ParseProbeHelperMessage(frame);
        ASSERT_TRUE(parsed);
        for (const auto& [address, result] : std::get<TProbeHelperResults>(*parsed).Results)
            EXPECT_EQ(address, next++);
        ++frames;
    }
    EXPECT_EQ(next, 3000u);
    EXPECT_GT(frames, 1);
}

} // namespace
