/*
 * Checks a helper's command line in both directions: words are parsed into a request, and a
 * request is written back as words. The first table of rows tests the wording alone and needs no
 * interfaces. The second takes command lines that already parse and checks them against a fixed
 * interface table. The plain tests then cover which addresses a scan request expands to, the map
 * of likely addresses, and how a list of hosts becomes a scan request.
 */
#include "platform/net/ProbeHelperRequest.h"

#include "Ip.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

// Args starts at the mode word, with no program name before it. The pointers refer to string
// literals, so a row can be copied without owning any text.
struct TArgumentsRow {
    const char* Name;
    std::vector<const char*> Args;
    bool Accepted;
};

class ProbeHelperArguments : public testing::TestWithParam<TArgumentsRow> {};

// An accepted command line is written back word for word, so that what the programs ask for
// is exactly what the helper reads.
TEST_P(ProbeHelperArguments, AreReadStrictly) {
    // The row goes through two stages: the parser's verdict has to match Accepted, then a refusal
    // is checked for its message and an acceptance for its round trip.
    const auto& row = GetParam();
    const auto parsed = ParseProbeHelperArguments(row.Args);
    // Has to be an ASSERT: after a wrong verdict the rest of the test would judge the row by the
    // wrong branch. The reason is read only when parsing failed.
    ASSERT_EQ(parsed.Ok(), row.Accepted) << (parsed ? "accepted" : parsed.Reason());
    if (!parsed) {
        // Whatever the cause, a refusal has to include the usage text.
        EXPECT_NE(parsed.Reason().find("usage:"), std::string::npos) << parsed.Reason();
        return;
    }
    // The leading :: is needed because the fixture class of the same name hides the global
    // function inside this namespace.
    const std::vector<std::string> written = ::ProbeHelperArguments(*parsed);
    EXPECT_EQ(written, std::vector<std::string>(row.Args.begin(), row.Args.end()));
}

// Limits are tested from both sides: /16 passes and /15 fails, 1000000 passes and 1000001 fails.
// The 16-letter interface name is one too long for Linux, which allows 15 and a terminator. Values
// with a second spelling, such as 05, /024 or upper-case hex, are refused, which keeps the
// word-for-word round trip possible. In the likely rows a /30 has four addresses, so its map is
// one hex digit: 6 is binary 0110 and marks .1 and .2, 06 has a digit too many, and 0 marks
// nothing. A map with rate 0 is refused too.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeHelperArguments,
    testing::Values(
        TArgumentsRow{"Scan", {"scan", "eth0", "10.77.0.0/24", "0"}, true},
        TArgumentsRow{"ScanWidest", {"scan", "eth0", "10.77.0.0/16", "1000000"}, true},
        TArgumentsRow{"ScanOneAddress", {"scan", "eth0", "10.77.0.5/32", "12"}, true},
        TArgumentsRow{"ScanRateOverFiveSeconds", {"scan", "eth0", "10.77.0.0/24", "30/5s"}, true},
        TArgumentsRow{"Check", {"check", "eth0", "10.77.0.5"}, true},
        TArgumentsRow{"Watch", {"watch", "br-lan.7"}, true},
        TArgumentsRow{"DhcpListen", {"dhcp-listen", "eth0"}, true},
        TArgumentsRow{"DhcpServers", {"dhcp-servers", "eth0"}, true},
        TArgumentsRow{"NoMode", {}, false}, TArgumentsRow{"FindIPv6", {"find6", "eth0"}, true},
        TArgumentsRow{"FindIPv6ExtraWord", {"find6", "eth0", "fe80::1"}, false},
        TArgumentsRow{"CheckIPv6", {"check6", "eth0", "fd77::1"}, true},
        TArgumentsRow{"WatchIPv6", {"watch6", "eth0"}, true},
        TArgumentsRow{"CheckIPv6NotCanonical", {"check6", "eth0", "fd77:0::1"}, false},
        TArgumentsRow{"CheckIPv6Zone", {"check6", "eth0", "fe80::1%eth0"}, false},
        TArgumentsRow{"CheckIPv6Group", {"check6", "eth0", "ff02::1"}, false},
        TArgumentsRow{"CheckIPv6Unspecified", {"check6", "eth0", "::"}, false},
        TArgumentsRow{"CheckIPv6OfIPv4", {"check6", "eth0", "10.77.0.5"}, false},
        TArgumentsRow{"UnknownMode", {"send", "eth0"}, false},
        TArgumentsRow{"WatchExtraWord", {"watch", "eth0", "eth1"}, false},
        // Nothing a caller gives goes on the wire: the helper builds its one DISCOVER itself.
        TArgumentsRow{"DhcpServersWithBytes", {"dhcp-servers", "eth0", "0102"}, false},
        TArgumentsRow{"DhcpServersWithAddress", {"dhcp-servers", "eth0", "10.77.0.9"}, false},
        TArgumentsRow{"DhcpListenNoInterface", {"dhcp-listen"}, false},
        TArgumentsRow{"DhcpListenBadInterface", {"dhcp-listen", "eth0/../lo"}, false},
        TArgumentsRow{"DhcpRequest", {"dhcp-request", "eth0"}, false},
        TArgumentsRow{"ScanNoRate", {"scan", "eth0", "10.77.0.0/24"}, false},
        TArgumentsRow{"EmptyInterface", {"watch", ""}, false},
        TArgumentsRow{"InterfaceWithSlash", {"watch", "../eth0"}, false},
        TArgumentsRow{"InterfaceTooLong", {"watch", "abcdefghijklmnop"}, false},
        TArgumentsRow{"CheckLeadingZero", {"check", "eth0", "10.77.0.05"}, false},
        TArgumentsRow{"CheckShortForm", {"check", "eth0", "10.77.5"}, false},
        TArgumentsRow{"CheckNetwork", {"check", "eth0", "10.77.0.5/32"}, false},
        TArgumentsRow{"ScanWiderThan16", {"scan", "eth0", "10.76.0.0/15", "0"}, false},
        TArgumentsRow{"ScanLength33", {"scan", "eth0", "10.77.0.5/33", "0"}, false},
        TArgumentsRow{"ScanNoLength", {"scan", "eth0", "10.77.0.0", "0"}, false},
        TArgumentsRow{"ScanLengthLeadingZero", {"scan", "eth0", "10.77.0.0/024", "0"}, false},
        TArgumentsRow{"ScanHostBits", {"scan", "eth0", "10.77.0.1/24", "0"}, false},
        TArgumentsRow{"RateNegative", {"scan", "eth0", "10.77.0.0/24", "-1"}, false},
        TArgumentsRow{"RatePlus", {"scan", "eth0", "10.77.0.0/24", "+5"}, false},
        TArgumentsRow{"RateLeadingZero", {"scan", "eth0", "10.77.0.0/24", "05"}, false},
        TArgumentsRow{"RateTooHigh", {"scan", "eth0", "10.77.0.0/24", "1000001"}, false},
        TArgumentsRow{"RateNotNumber", {"scan", "eth0", "10.77.0.0/24", "5pps"}, false},
        TArgumentsRow{"Wake", {"wake", "eth0", "52:54:00:12:34:56"}, true},
        TArgumentsRow{"WakeWithAddress", {"wake", "eth0", "02:6c:76:00:00:05", "10.77.0.5"}, true},
        TArgumentsRow{"WakeUpperCaseMac", {"wake", "eth0", "52:54:00:AB:34:56"}, false},
        TArgumentsRow{"WakeGroupMac", {"wake", "eth0", "01:00:5e:00:00:fb"}, false},
        TArgumentsRow{"WakeBroadcastMac", {"wake", "eth0", "ff:ff:ff:ff:ff:ff"}, false},
        TArgumentsRow{"WakeNoMac", {"wake", "eth0"}, false},
        TArgumentsRow{"WakeBadAddress", {"wake", "eth0", "52:54:00:12:34:56", "10.77.5"}, false},
        TArgumentsRow{
            "WakeExtraWord", {"wake", "eth0", "52:54:00:12:34:56", "10.77.0.5", "x"}, false},
        TArgumentsRow{"ScanLikely", {"scan", "eth0", "10.77.0.0/30", "12", "6"}, true},
        TArgumentsRow{"ScanLikelyUnpaced", {"scan", "eth0", "10.77.0.0/30", "0", "6"}, false},
        TArgumentsRow{"ScanLikelyTooLong", {"scan", "eth0", "10.77.0.0/30", "12", "06"}, false},
        TArgumentsRow{"ScanLikelyUpperCase", {"scan", "eth0", "10.77.0.0/28", "12", "00A0"}, false},
        TArgumentsRow{"ScanLikelyNone", {"scan", "eth0", "10.77.0.0/30", "12", "0"}, false},
        TArgumentsRow{"RateWindowLeadingZero", {"scan", "eth0", "10.77.0.0/24", "30/05s"}, false},
        TArgumentsRow{"RateWindowTooLong", {"scan", "eth0", "10.77.0.0/24", "30/3601s"}, false}),
    RowName);

// Each entry stands for one case: eth0 is up with a /24, eth1 is down, eth2 has a /16, lo is a
// loopback, and tun0 is up but has no hardware address. ProbeHelperTargets picks eth0 and eth2 by
// position, so new entries belong at the end.
TNetInterfaces Interfaces() {
    const TMacAddress mac{2, 0, 0, 0, 0, 2};
    return TNetInterfaces({
        {"eth0", 2, Ip("10.77.0.2"), Ip("255.255.255.0"), mac, true},
        {"eth1", 3, Ip("10.88.0.2"), Ip("255.255.255.0"), mac, false},
        {"eth2", 4, Ip("172.16.9.2"), Ip("255.255.0.0"), mac, true},
        {"lo", 1, Ip("127.0.0.1"), Ip("255.0.0.0"), std::nullopt, true, true},
        {"tun0", 5, Ip("10.99.0.2"), Ip("255.255.255.0"), std::nullopt, true, false, true},
    });
}

// Args has to be a command line that parses, since the test asserts that first. Malformed ones
// belong in the TArgumentsRow table.
struct TCheckRow {
    const char* Name;
    std::vector<const char*> Args;
    std::optional<TErrorCode> Refused; // none: accepted
};

class ProbeHelperRequestCheck : public testing::TestWithParam<TCheckRow> {};

TEST_P(ProbeHelperRequestCheck, TakesOnlyADirectlyConnectedNetwork) {
    const auto& row = GetParam();
    const auto request = ParseProbeHelperArguments(row.Args);
    ASSERT_TRUE(request) << request.Reason();
    // A named local keeps the table alive while the interface reached through link is read below.
    const TNetInterfaces interfaces = Interfaces();
    const auto link = CheckProbeHelperRequest(*request, interfaces);
    // Stops on a wrong verdict, because the else branch reads both the error and row.Refused,
    // which exist only for a refusal.
    ASSERT_EQ(link.Ok(), !row.Refused) << (link ? (*link)->Name : link.Reason());
    // An accepted request has to yield the very interface it named, not another one that also fits
    // the address.
    if (link)
        EXPECT_EQ((*link)->Name, request->Interface);
    else
        EXPECT_EQ(link.Err().Code, *row.Refused) << link.Reason();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeHelperRequestCheck,
    testing::Values(
        TCheckRow{"ScanItsSubnet", {"scan", "eth0", "10.77.0.0/24", "0"}, std::nullopt},
        TCheckRow{"ScanPartOfItsSubnet", {"scan", "eth0", "10.77.0.128/25", "0"}, std::nullopt},
        TCheckRow{"ScanA24OfA16", {"scan", "eth2", "172.16.5.0/24", "0"}, std::nullopt},
        TCheckRow{"ScanWiderThanItsSubnet",
                  {"scan", "eth0", "10.77.0.0/16", "0"},
                  TErrorCode::NotConnected},
        TCheckRow{
            "ScanAnotherNetwork", {"scan", "eth0", "10.78.0.0/24", "0"}, TErrorCode::NotConnected},
        TCheckRow{"ScanAnotherInterfacesNetwork",
                  {"scan", "eth0", "172.16.5.0/24", "0"},
                  TErrorCode::NotConnected},
        TCheckRow{
            "ScanOnInterfaceDown", {"scan", "eth1", "10.88.0.0/24", "0"}, TErrorCode::LinkDown},
        TCheckRow{
            "ScanNoSuchInterface", {"scan", "wlan9", "10.77.0.0/24", "0"}, TErrorCode::Failed},
        TCheckRow{"ScanLoopback", {"scan", "lo", "127.0.0.0/24", "0"}, TErrorCode::Failed},
        TCheckRow{"ScanNoArpLink", {"scan", "tun0", "10.99.0.0/24", "0"}, TErrorCode::Failed},
        TCheckRow{"CheckHost", {"check", "eth0", "10.77.0.9"}, std::nullopt},
        TCheckRow{"CheckBroadcast", {"check", "eth0", "10.77.0.255"}, TErrorCode::NotConnected},
        TCheckRow{"CheckElsewhere", {"check", "eth0", "10.77.1.9"}, TErrorCode::NotConnected},
        TCheckRow{"Watch", {"watch", "eth0"}, std::nullopt},
        TCheckRow{"WatchLoopback", {"watch", "lo"}, TErrorCode::Failed},
        TCheckRow{"DhcpListen", {"dhcp-listen", "eth2"}, std::nullopt},
        TCheckRow{"DhcpServers", {"dhcp-servers", "eth0"}, std::nullopt},
        TCheckRow{"DhcpServersOnInterfaceDown", {"dhcp-servers", "eth1"}, TErrorCode::LinkDown},
        TCheckRow{"DhcpServersNoSuchInterface", {"dhcp-servers", "wlan9"}, TErrorCode::Failed},
        TCheckRow{"DhcpServersLoopback", {"dhcp-servers", "lo"}, TErrorCode::Failed},
        TCheckRow{"DhcpListenWithoutEthernet", {"dhcp-listen", "tun0"}, TErrorCode::Failed},
        TCheckRow{"WakeOnItsLink", {"wake", "eth0", "02:00:00:00:00:05"}, std::nullopt},
        TCheckRow{"WakeItsHost", {"wake", "eth0", "02:00:00:00:00:05", "10.77.0.5"}, std::nullopt},
        TCheckRow{"WakeElsewhere",
                  {"wake", "eth0", "02:00:00:00:00:05", "10.77.1.5"},
                  TErrorCode::NotConnected},
        TCheckRow{"FindIPv6", {"find6", "eth0"}, std::nullopt},
        TCheckRow{"FindIPv6NoArpLink", {"find6", "tun0"}, TErrorCode::Failed}),
    RowName);

TEST(ProbeHelperTargets, AreTheNetworksHostsOnTheLink) {
    const TNetInterfaces interfaces = Interfaces();
    // Taken by position, so this depends on the order of the entries in Interfaces().
    const TNetInterface& eth0 = interfaces.Entries()[0];
    const TNetInterface& eth2 = interfaces.Entries()[2];
    // The interface name only has to parse, as the link is handed to ProbeHelperTargets directly.
    // The result is dereferenced unchecked, so network has to be one the parser accepts.
    const auto scan = [](const char* network) {
        return *ParseProbeHelperArguments(std::vector<const char*>{"scan", "x", network, "0"});
    };
    // A /24 has 256 addresses. Without the first, .0, and the last, .255, 254 remain, from .1 to
    // .254.
    const auto whole = ProbeHelperTargets(scan("10.77.0.0/24"), eth0);
    // An ASSERT, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(whole.size(), 254u);
    EXPECT_EQ(whole.front(), Ip("10.77.0.1"));
    EXPECT_EQ(whole.back(), Ip("10.77.0.254"));
    // A /24 inside a /16: its own first and last addresses are no hosts of the run either.
    const auto inner = ProbeHelperTargets(scan("172.16.5.0/24"), eth2);
    ASSERT_EQ(inner.size(), 254u);
    EXPECT_EQ(inner.front(), Ip("172.16.5.1"));
    // A /32 is its own first and last address, yet it is kept: leaving out both ends must not
    // empty a scan of one host.
    EXPECT_EQ(ProbeHelperTargets(scan("10.77.0.9/32"), eth0),
              std::vector<std::uint32_t>{Ip("10.77.0.9")});
    // The same /32 form yields nothing for .255, the broadcast address of eth0's subnet. The
    // result is an empty list, not an error.
    EXPECT_TRUE(ProbeHelperTargets(scan("10.77.0.255/32"), eth0).empty());
}

// The likely map of a scan: one bit per address of the network, the first address the
// highest bit of the first digit.
TEST(ProbeHelperArguments, ALikelyMapMarksItsAddresses) {
    // 256 addresses at four to a hex digit make 64 digits.
    std::string map(64, '0');
    // Digit 1 covers .4 to .7, and 4 is binary 0100, so the second of them is marked.
    map[1] = '4';  // .5
    // Digit 50 covers .200 to .203, and 8 is binary 1000, so the first of them is marked.
    map[50] = '8'; // .200
    // args borrows the buffer of map, so map must not change or go away before parsing is over.
    const std::vector<const char*> args{"scan", "eth0", "10.77.0.0/24", "30/5s", map.c_str()};
    const auto parsed = ParseProbeHelperArguments(args);
    ASSERT_TRUE(parsed) << parsed.Reason();
    EXPECT_EQ(parsed->Likely, (std::vector{Ip("10.77.0.5"), Ip("10.77.0.200")}));
    // The map is the last word and has to come back at full length, with its leading and trailing
    // zeros.
    EXPECT_EQ(::ProbeHelperArguments(*parsed).back(), map);
}

TEST(ScanRequestFor, IsTheNarrowestNetworkOfTheAddresses) {
    std::vector<std::uint32_t> hosts;
    // Every host of the /24 is listed. As .1 and .254 differ in the top bit of the last byte, no
    // /25 holds both.
    for (int i = 1; i <= 254; ++i)
        hosts.push_back(Ip(("10.77.1." + std::to_string(i)).c_str()));
    const auto block = ScanRequestFor("eth0", hosts, {12});
    // Exactly four words are expected: a list of all the network's hosts is written without a
    // likely map.
    EXPECT_EQ(::ProbeHelperArguments(block),
              (std::vector<std::string>{"scan", "eth0", "10.77.1.0/24", "12"}));
    // Given in descending order, so the result cannot rest on sorted input. The third bytes, 1 and
    // 0, differ only in their lowest bit, which leaves 23 common leading bits.
    const auto pair = ScanRequestFor("eth0", {Ip("10.77.1.254"), Ip("10.77.0.1")}, {});
    EXPECT_EQ(::ProbeHelperArguments(pair)[2], "10.77.0.0/23");
    // A single address shares all 32 bits with itself. Index 2 is the network, after the mode and
    // the interface.
    EXPECT_EQ(::ProbeHelperArguments(ScanRequestFor("eth0", {Ip("10.77.0.9")}, {}))[2],
              "10.77.0.9/32");
}

} // namespace
