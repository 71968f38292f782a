/*
 * Checks two decisions on literal data, without reading the real machine's interfaces or routes.
 * ChooseLocalAddress picks one address from ranked candidates, and DefaultRouteInterface finds an
 * interface name in a routing table laid out like Linux's /proc/net/route. Each has its own row
 * type and fixture. In both tables a null Expected means no result, which the test bodies turn
 * into 0 or an empty string before comparing.
 */
#include "platform/net/LocalAddress.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint32_t> Ips(std::initializer_list<const char*> texts) {
    std::vector<std::uint32_t> out;
    for (const char* text : texts)
        out.push_back(Ip(text));
    return out;
}

struct TChoiceCase {
    const char* Name;
    // Filled in order of preference: the host name's addresses, the optional default route
    // address, then those of the interfaces.
    TLocalAddressCandidates Candidates;
    const char* Expected; // nullptr: no address
};

class LocalAddressChoice : public testing::TestWithParam<TChoiceCase> {};

TEST_P(LocalAddressChoice, TakesTheFirstNonLoopbackCandidate) {
    // 0.0.0.0 is never chosen, so it can stand for "none" here.
    EXPECT_EQ(ChooseLocalAddress(GetParam().Candidates).value_or(0),
              GetParam().Expected ? Ip(GetParam().Expected) : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalAddressChoice,
    testing::Values(
        TChoiceCase{"HostNameFirstOfSeveral",
                    {Ips({"10.1.1.1", "10.2.2.2"}), Ip("192.168.1.5"), Ips({"10.3.3.3"})},
                    "10.1.1.1"},
        TChoiceCase{"HostNameLoopbackSkipped",
                    {Ips({"127.0.1.1", "10.77.0.250"}), Ip("192.168.1.5"), {}},
                    "10.77.0.250"},
        TChoiceCase{"DefaultRouteWhenHostNameIsLoopbackOnly",
                    {Ips({"127.0.1.1"}), Ip("192.168.1.5"), Ips({"10.3.3.3"})},
                    "192.168.1.5"},
        TChoiceCase{"AnyInterfaceLast",
                    {{}, std::nullopt, Ips({"127.0.0.1", "0.0.0.0", "10.3.3.3"})},
                    "10.3.3.3"},
        TChoiceCase{"LoopbackDefaultRouteSkipped",
                    {{}, Ip("127.0.0.1"), Ips({"172.16.0.9"})},
                    "172.16.0.9"},
        TChoiceCase{"NothingUsable",
                    {Ips({"127.0.1.1", "0.0.0.0"}), Ip("127.0.0.1"), Ips({"127.0.0.1"})},
                    nullptr},
        TChoiceCase{"Empty", {}, nullptr}),
    RowName);

const char* RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct TRouteCase {
    const char* Name;
    const char* Rows;
    const char* Expected;
};

class DefaultRoute : public testing::TestWithParam<TRouteCase> {};

TEST_P(DefaultRoute, FindsTheInterfaceOfTheBestDefaultRoute) {
    // A null Expected has to become "" first, because comparing a std::string with a null pointer
    // is undefined.
    EXPECT_EQ(DefaultRouteInterface(std::string(RouteHeader) + GetParam().Rows).value_or(""),
              GetParam().Expected ? GetParam().Expected : "");
}

// A default route needs destination and mask both zero and the lowest flag bit (up) set: 0003
// passes, 0002 does not. Of several, the smallest metric wins, so eth0 with 100 beats wlan0 with
// 600 although it is listed later. Addresses are little-endian hex, which makes 0100000A 10.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultRoute,
    testing::Values(
        TRouteCase{"One",
                   "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                   "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                   "eth0"},
        TRouteCase{"LowestMetric",
                   "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                   "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                   "eth0"},
        TRouteCase{"NoDefault", "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                   nullptr},
        TRouteCase{"DefaultNotUp", "eth0\t00000000\t0100000A\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
                   nullptr},
        TRouteCase{"ZeroDestinationWithMaskIsNoDefault",
                   "eth0\t00000000\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", nullptr},
        TRouteCase{"TruncatedRow", "eth0\t00000000\t0100000A\n", nullptr},
        TRouteCase{"HeaderOnly", "", nullptr}),
    RowName);

} // namespace
