#include "platform/net/DhcpServers.h"
#include "platform/net/UdpDatagram.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/FakeDhcpLink.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

namespace {

using namespace DhcpTestBytes;
using TPacket = TFakeDhcpLink::TPacket;

constexpr std::uint32_t Xid = 0x0badcafe;
constexpr TMacAddress ServerA{0x02, 0, 0, 0, 0, 0x02};
constexpr TMacAddress ServerB{0x02, 0, 0, 0, 0, 0x03};

// An offer of 10.77.0.OFFERED from server 10.77.0.SERVER (type 5: an ACK).
std::vector<std::byte> OfferMessage(std::uint8_t server, std::uint8_t offered, std::uint32_t xid,
                                    int type) {
    auto message = Message(2, xid, Mac5, {53,  1,   std::uint8_t(type),
                                          54,  4,   10,
                                          77,  0,   server,
                                          1,   4,   255,
                                          255, 255, 0,
                                          3,   4,   10,
                                          77,  0,   1,
                                          6,   4,   10,
                                          77,  0,   server,
                                          51,  4,   0,
                                          0,   0,   120,
                                          255});
    SetAddress(message, YourAddressOffset, {10, 77, 0, offered});
    return message;
}

// The same broadcast, as a server sends it.
TPacket Offer(std::uint8_t server, const TMacAddress& from, std::uint8_t offered,
              std::uint32_t xid = Xid, int type = 2) {
    const auto message = OfferMessage(server, offered, xid, type);
    const std::string source = "10.77.0." + std::to_string(server);
    return {BuildUdpDatagram(Ip(source.c_str()), Ip("255.255.255.255"), 67, 68, message),
            {from, false}};
}

// The fake clock moves one second each time it is read: with two seconds to listen the query
// polls once, after the answers are queued.
TDhcpServerQuery Query(TFakeDhcpLink*& seen,
                       std::function<std::vector<TPacket>(const std::vector<std::byte>&)> respond) {
    TDhcpServerQuery query;
    query.IfIndex = 7;
    query.Mac = Mac5;
    query.Listen = std::chrono::seconds(2);
    query.TransactionId = [] { return Xid; };
    query.Now = [tick = std::chrono::steady_clock::time_point{}]() mutable {
        return tick += std::chrono::seconds(1);
    };
    query.OpenLink = [&seen, respond](unsigned) -> TResult<std::unique_ptr<IDhcpLink>> {
        auto link = std::make_unique<TFakeDhcpLink>();
        link->Respond = respond;
        seen = link.get();
        return std::unique_ptr<IDhcpLink>(std::move(link));
    };
    return query;
}

TEST(DhcpServers, SendsOneBroadcastDiscoverFromNoAddress) {
    std::vector<std::vector<std::byte>> sent;
    TFakeDhcpLink* link = nullptr;
    auto query = Query(link, [&](const std::vector<std::byte>& packet) {
        sent.push_back(packet);
        return std::vector<TPacket>{};
    });
    const auto offers = AskDhcpServers(query);
    ASSERT_TRUE(offers);
    EXPECT_TRUE(offers->empty());
    ASSERT_EQ(sent.size(), 1u);
    const auto datagram = ParseUdpDatagram(sent[0]);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->Source, 0u);
    EXPECT_EQ(datagram->Destination, 0xffffffffu);
    EXPECT_EQ(datagram->SourcePort, 68);
    EXPECT_EQ(datagram->DestinationPort, 67);
    const auto message = ParseDhcpMessage(datagram->Payload);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, TDhcpMessageType::Discover);
    EXPECT_EQ(message->TransactionId, Xid);
    EXPECT_EQ(message->ClientMac, Mac5);
    EXPECT_TRUE(message->Broadcast);
}

TEST(DhcpServers, ListsEachServerThatOfferedOnceInTheOrderTheyCame) {
    TFakeDhcpLink* link = nullptr;
    auto query = Query(link, [](const std::vector<std::byte>&) {
        return std::vector<TPacket>{
            Offer(3, ServerB, 150),
            Offer(9, ServerA, 77, Xid + 1), // another client's transaction
            Offer(2, ServerA, 55, Xid, 5),  // an ACK, not an offer
            Offer(2, ServerA, 60),
            Offer(3, ServerB, 151), // the same server again
        };
    });
    // The probe helper streams each offer as it comes.
    std::vector<std::uint32_t> told;
    query.Offered = [&told](const TDhcpOffer& offer) { told.push_back(offer.Offered); };
    const auto offers = AskDhcpServers(query);
    ASSERT_TRUE(offers);
    ASSERT_EQ(offers->size(), 2u);
    EXPECT_EQ(told, (std::vector{Ip("10.77.0.150"), Ip("10.77.0.60")}));
    const TDhcpOffer& first = (*offers)[0];
    EXPECT_EQ(first.ServerId, Ip("10.77.0.3"));
    EXPECT_EQ(first.ServerMac, ServerB);
    EXPECT_EQ(first.Offered, Ip("10.77.0.150"));
    EXPECT_EQ(first.Mask, Ip("255.255.255.0"));
    EXPECT_EQ(first.Routers, (std::vector{Ip("10.77.0.1")}));
    EXPECT_EQ(first.DnsServers, (std::vector{Ip("10.77.0.3")}));
    EXPECT_EQ(first.LeaseSeconds, 120u);
    EXPECT_EQ((*offers)[1].ServerId, Ip("10.77.0.2"));
    EXPECT_EQ((*offers)[1].Offered, Ip("10.77.0.60"));
}

TEST(DhcpServers, ALinkThatFailsIsAnError) {
    TFakeDhcpLink* link = nullptr;
    auto query = Query(link, [&](const std::vector<std::byte>&) {
        link->Fail(ENETDOWN);
        return std::vector<TPacket>{};
    });
    const auto offers = AskDhcpServers(query);
    ASSERT_FALSE(offers);
    EXPECT_EQ(offers.Err().Errno, ENETDOWN);
}

TEST(DhcpLink, ThisMachinesOwnPacketsAndOtherPortsAreSkipped) {
    TFakeDhcpLink link;
    link.Push(Offer(2, ServerA, 60));
    TPacket own = Offer(2, ServerA, 61);
    own.Origin.Outgoing = true;
    link.Push(own);
    link.Push({BuildUdpDatagram(Ip("10.77.0.2"), Ip("10.77.0.255"), 67, 1234,
                                OfferMessage(2, 62, Xid, 2)),
               {ServerA, false}});
    std::vector<TDhcpHeard> heard;
    ASSERT_TRUE(ReceiveDhcpMessages(link, [&](TDhcpHeard h) { heard.push_back(std::move(h)); }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Message.YourAddress, Ip("10.77.0.60"));
    EXPECT_EQ(heard[0].From, ServerA);
    EXPECT_EQ(heard[0].SourceAddress, Ip("10.77.0.2"));
}

} // namespace
