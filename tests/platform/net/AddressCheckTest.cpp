#include "platform/net/AddressCheck.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

TEST(BuildArpProbe, SenderAddressIsZero) {
    const TMacAddress mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const auto frame = BuildArpProbe(mac, inet_addr("10.0.0.7"));
    const auto packet = ParseArpPacket(frame);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Op, ArpProtocol::OpRequest);
    EXPECT_EQ(packet->SenderMac, mac);
    EXPECT_EQ(packet->SenderIp, 0u);
    EXPECT_EQ(packet->TargetIp, inet_addr("10.0.0.7"));
    EXPECT_EQ(packet->TargetMac, TMacAddress{});
}
