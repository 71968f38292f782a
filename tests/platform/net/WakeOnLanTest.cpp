/*
 * Checks the packet's length, 6 + 16 * 6 = 102 bytes, and its content: byte 6 + k must equal MAC
 * byte k % 6.
 */
#include "platform/net/WakeOnLan.h"

#include <gtest/gtest.h>

TEST(MagicPacket, SixTimesFfThenTheMacSixteenTimes) {
    const TMacAddress mac{0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
    const TMagicPacket packet = MagicPacket(mac);
    ASSERT_EQ(packet.size(), 102u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(packet[i], std::byte{0xFF}) << i;
    for (std::size_t i = 6; i < packet.size(); ++i)
        EXPECT_EQ(packet[i], std::byte{mac[(i - 6) % 6]}) << i;
}
