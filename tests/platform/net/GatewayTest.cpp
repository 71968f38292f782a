/*
 * Tests two parsers that take the text of the Linux kernel's route and ARP tables as a string, so
 * no real interface is needed. One finds an interface's default gateway, the other the MAC of a
 * neighbour; both give an empty result when no row fits.
 */
#include "platform/net/Gateway.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

// Addresses are hex with the lowest byte first: 0101A8C0 is C0.A8.01.01 from the back,
// 192.168.1.1. The better eth0 route, metric 100, comes after the one with 200, so taking the
// first match would fail. Flag bit 1 means up and 2 means gateway, which rules out down0 with its
// 0002.
const char* const RouteTable =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "eth0\t00000000\t0100000A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
    "eth0\t00000000\t FE00000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "lab0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "down0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";

// Flags 0x2 marks a completed entry; the row with 0x0 has only a zero MAC to offer.
const char* const ArpTable =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.168.1.1      0x1         0x2         00:11:22:33:44:55     *        wlan0\n"
    "192.168.1.7      0x1         0x0         00:00:00:00:00:00     *        wlan0\n"
    "10.0.0.1         0x1         0x2         66:77:88:99:AA:BB     *        eth0\n";

} // namespace

TEST(ParseDefaultGateway, LowestMetricDefaultRouteOfTheInterface) {
    struct {
        const char* Row;
        const char* Interface;
        const char* Gateway; // null: none
    } cases[] = {
        {"one default", "wlan0", "192.168.1.1"},  {"lowest metric wins", "eth0", "10.0.0.254"},
        {"only a subnet route", "lab0", nullptr}, {"route not up", "down0", nullptr},
        {"unknown interface", "eth9", nullptr},
    };
    for (const auto& c : cases) {
        const auto gateway = ParseDefaultGateway(RouteTable, c.Interface);
        if (c.Gateway) {
            // Must stop the test on an empty result, since the next line dereferences it.
            ASSERT_TRUE(gateway) << c.Row;
            EXPECT_EQ(*gateway, inet_addr(c.Gateway)) << c.Row;
        } else {
            EXPECT_FALSE(gateway) << c.Row;
        }
    }
}

TEST(ParseNeighbourMac, CompletedEntriesOnTheInterfaceOnly) {
    EXPECT_EQ(ParseNeighbourMac(ArpTable, inet_addr("192.168.1.1"), "wlan0"),
              (TMacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(ParseNeighbourMac(ArpTable, inet_addr("10.0.0.1"), "eth0"),
              (TMacAddress{0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}));
    EXPECT_FALSE(ParseNeighbourMac(ArpTable, inet_addr("192.168.1.7"), "wlan0")) << "incomplete";
    EXPECT_FALSE(ParseNeighbourMac(ArpTable, inet_addr("10.0.0.1"), "wlan0")) << "other link";
    EXPECT_FALSE(ParseNeighbourMac("", inet_addr("10.0.0.1"), "eth0"));
}
