#include "platform/net/ProbeHelperDhcp.h"

#include "DhcpTestBytes.h"
#include "Ip.h"
#include "platform/base/FileDescriptor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <chrono>

namespace {

// The stand-in helper offers from two servers on "answers", fails after one offer on "failing",
// hears one REQUEST on "answers" when listening, and says nothing on "silent".
const std::string Helper = LUMVEX_FAKE_PROBE_HELPER;

TEST(ProbeHelperDhcp, EachOfferComesBackAsTheHelperSentIt) {
    const auto offers = AskDhcpServersThrough(Helper, "answers");
    ASSERT_TRUE(offers) << offers.Reason();
    ASSERT_EQ(offers->size(), 2u);
    const TDhcpOffer& first = (*offers)[0];
    EXPECT_EQ(first.ServerId, Ip("10.77.0.2"));
    EXPECT_EQ(first.ServerMac, (TMacAddress{2, 0, 0, 0, 0, 2}));
    EXPECT_EQ(first.Offered, Ip("10.77.0.52"));
    EXPECT_EQ(first.Mask, Ip("255.255.255.0"));
    EXPECT_EQ(first.Routers, std::vector<std::uint32_t>{Ip("10.77.0.2")});
    EXPECT_EQ(first.LeaseSeconds, 43200u);
    EXPECT_EQ((*offers)[1].ServerId, Ip("10.77.0.3"));
}

TEST(ProbeHelperDhcp, ALinkThatFailsAfterAnOfferIsAnError) {
    const auto offers = AskDhcpServersThrough(Helper, "failing");
    ASSERT_FALSE(offers);
    EXPECT_NE(offers.Reason().find("Network is down"), std::string::npos) << offers.Reason();
}

TEST(ProbeHelperDhcp, TheStopEndsTheWaitForASilentHelper) {
    TFileDescriptor wake(eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK));
    std::stop_source stop;
    stop.request_stop();
    const auto began = std::chrono::steady_clock::now();
    const auto offers = AskDhcpServersThrough(Helper, "silent", {stop.get_token(), wake.Get()});
    EXPECT_FALSE(offers);
    // Well before the offers' listening time would be over.
    EXPECT_LT(std::chrono::steady_clock::now() - began, DhcpOfferWait);
}

TEST(ProbeHelperDhcp, AHeardPacketReadsAsTheLinksOwnAndTheLinkSendsNothing) {
    auto link = OpenProbeHelperDhcpLink(Helper, "answers");
    ASSERT_TRUE(link) << link.Reason();
    pollfd readable{(*link)->Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 10000), 1) << "the helper forwarded nothing within 10 s";
    std::vector<TDhcpHeard> heard;
    const auto received = ReceiveDhcpMessages(
        **link, [&](TDhcpHeard message) { heard.push_back(std::move(message)); });
    ASSERT_TRUE(received) << received.Reason();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Message.Type, TDhcpMessageType::Request);
    EXPECT_EQ(heard[0].Message.HostName, "cam5");
    EXPECT_EQ(heard[0].Message.RequestedAddress, Ip("10.77.0.5"));
    EXPECT_EQ(heard[0].From, DhcpTestBytes::Mac5);
    const std::byte packet[1]{};
    EXPECT_FALSE((*link)->SendBroadcast(packet));
}

} // namespace
