// Runs inside the scanner namespace of a lab (tools/lab/lab run), against real Linux stacks.
#include "platform/net/LocalAddress.h"
#include "platform/net/OpenArpService.h"
#include "tests/LabEnv.h"
#include "tests/Sync.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {} // namespace

void PrintTo(TProbeOutcome outcome, std::ostream* out) {
    *out << (outcome == TProbeOutcome::Answered      ? "Answered"
             : outcome == TProbeOutcome::NotAnswered ? "NotAnswered"
                                                     : "Failed");
}

void PrintTo(TProbeMethod method, std::ostream* out) {
    *out << (method == TProbeMethod::Fast ? "Fast" : "Unprivileged");
}

namespace {

std::uint32_t Ip(const std::string& text) {
    return inet_addr(text.c_str());
}

std::string MacText(const TMacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::string OwnMacText() {
    std::ifstream file("/sys/class/net/" + Env("LAB_SCANNER_IFACE") + "/address");
    std::string text;
    file >> text;
    return text;
}

// The lab gives every host the address PREFIX.N and the hardware address MAC_PREFIX + N in hex.
std::string LabMacText(int host) {
    char suffix[3];
    std::snprintf(suffix, sizeof suffix, "%02x", host);
    return Env("LAB_MAC_PREFIX") + suffix;
}

// All 254 probes at once, one thread each, as a scan makes them.
std::array<TProbeResult, 254> ProbeAll(IArpService& service) {
    std::array<TProbeResult, 254> results;
    std::vector<std::jthread> workers;
    for (int host = 1; host <= 254; ++host)
        workers.emplace_back([&, host] {
            results[host - 1] = service.Probe(Ip(Env("LAB_PREFIX") + std::to_string(host)), {});
        });
    workers.clear();
    return results;
}

std::unique_ptr<IArpService> Open(TProbeMethod method) {
    auto open = OpenArpService(method);
    EXPECT_TRUE(open) << open.Reason();
    return open ? std::move(*open) : nullptr;
}

std::string MethodName(const testing::TestParamInfo<TProbeMethod>& info) {
    return info.param == TProbeMethod::Fast ? "Fast" : "Unprivileged";
}

class LabArp : public testing::TestWithParam<TProbeMethod> {};

// With --loss and --late too: every host in use answers with its own hardware address, and
// no free number does.
TEST_P(LabArp, EveryHostAnswersWithItsMacAndFreeNumbersDoNot) {
    ASSERT_FALSE(Env("LAB_PREFIX").empty()) << "run inside tools/lab/lab run";
    auto service = Open(GetParam());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->Method(), GetParam());
    const auto inUse = LabHosts();
    const int scanner = std::stoi(Env("LAB_SCANNER_IP").substr(Env("LAB_PREFIX").size()));
    const auto results = ProbeAll(*service);
    for (int host = 1; host <= 254; ++host) {
        SCOPED_TRACE("host " + std::to_string(host));
        const TProbeResult& result = results[host - 1];
        if (!inUse.contains(host)) {
            EXPECT_EQ(result.Outcome, TProbeOutcome::NotAnswered);
            continue;
        }
        ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
        ASSERT_TRUE(result.Mac);
        EXPECT_EQ(MacText(*result.Mac), host == scanner ? OwnMacText() : LabMacText(host));
    }
}

TEST_P(LabArp, OwnAddressAnswersWithOwnMac) {
    auto service = Open(GetParam());
    ASSERT_TRUE(service);
    const auto result = service->Probe(Ip(Env("LAB_SCANNER_IP")), {});
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    ASSERT_TRUE(result.Mac);
    EXPECT_EQ(MacText(*result.Mac), OwnMacText());
    EXPECT_EQ(service->InterfaceFor(Ip(Env("LAB_SCANNER_IP"))), Env("LAB_SCANNER_IFACE"));
}

INSTANTIATE_TEST_SUITE_P(Methods, LabArp,
                         testing::Values(TProbeMethod::Fast, TProbeMethod::Unprivileged),
                         MethodName);

class LabArpRouted : public testing::TestWithParam<TProbeMethod> {};

// With --gateway the lab /24 lies behind a router: nothing of a probe may leave the scanner.
TEST_P(LabArpRouted, RoutedPrefixIsNotAnsweredAndNothingIsSent) {
    ASSERT_FALSE(Env("LAB_ROUTER_NS").empty()) << "run with tools/lab/lab run --gateway";
    auto service = Open(GetParam());
    ASSERT_TRUE(service);
    const auto arpBefore = RouterPackets("arp_from_scanner");
    const auto ipBefore = RouterPackets("ip_from_scanner");
    const auto results = ProbeAll(*service);
    for (int host = 1; host <= 254; ++host)
        EXPECT_EQ(results[host - 1].Outcome, TProbeOutcome::Failed) << host; // unknown, not free
    EXPECT_EQ(service->InterfaceFor(Ip(Env("LAB_PREFIX") + "1")), std::nullopt);
    EXPECT_EQ(RouterPackets("arp_from_scanner"), arpBefore);
    EXPECT_EQ(RouterPackets("ip_from_scanner"), ipBefore);
}

INSTANTIATE_TEST_SUITE_P(Methods, LabArpRouted,
                         testing::Values(TProbeMethod::Fast, TProbeMethod::Unprivileged),
                         MethodName);

// A scan empties the ARP cache without waiting for it, so the flush can hit entries that the
// kernel is still resolving; a late host must survive that.
TEST(LabArpLate, CacheFlushWhileResolvingKeepsTheLateHost) {
    const std::string late = Env("LAB_LATE");
    ASSERT_FALSE(late.empty()) << "run with tools/lab/lab run --late HOST:MS";
    const std::string address = Env("LAB_PREFIX") + late.substr(0, late.find('='));
    auto service = Open(TProbeMethod::Unprivileged);
    ASSERT_TRUE(service);
    TProbeResult result;
    std::jthread probe([&] { result = service->Probe(Ip(address), {}); });
    // The entry appears the moment the probe's datagram is sent; the reply comes much later.
    const bool resolving = WaitUntil([&] {
        return RunCommand("ip -4 neigh show " + address).find("INCOMPLETE") != std::string::npos;
    });
    EXPECT_TRUE(resolving) << "no INCOMPLETE entry for " << address;
    RunCommand("ip -4 neigh flush all");
    probe.join();
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
}

// Host 6 takes host 5's address as well, and its real stack answers for it: the fast path
// keeps both answers, a virtual router's address would not count.
TEST(LabArpConflict, TwoStacksAnsweringForOneAddressAreBothKept) {
    const std::string host6 = Env("LAB_NS_PREFIX") + "h6";
    const std::string address = Env("LAB_PREFIX") + "5";
    ASSERT_TRUE(LabHosts().contains(5) && LabHosts().contains(6)) << "run with --hosts 5,6";
    RunCommand("ip netns exec " + host6 + " ip addr add " + address + "/32 dev eth0");
    auto service = Open(TProbeMethod::Fast);
    ASSERT_TRUE(service);
    const TProbeResult result = service->Probe(Ip(address), {});
    RunCommand("ip netns exec " + host6 + " ip addr del " + address + "/32 dev eth0");
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    ASSERT_TRUE(result.Mac);
    ASSERT_EQ(result.OtherMacs.size(), 1u);
    const std::set<std::string> answered{MacText(*result.Mac), MacText(result.OtherMacs[0])};
    EXPECT_EQ(answered, (std::set{LabMacText(5), LabMacText(6)}));
}

// Run as an unprivileged user: the default choice falls back to the neighbour table.
TEST(LabArpOpen, DefaultMethodFollowsPrivilege) {
    const std::string expected = Env("LUMVEX_EXPECT_METHOD");
    ASSERT_FALSE(expected.empty()) << "set LUMVEX_EXPECT_METHOD to Fast or Unprivileged";
    auto open = OpenArpService();
    ASSERT_TRUE(open) << open.Reason();
    EXPECT_EQ((*open)->Method() == TProbeMethod::Fast ? "Fast" : "Unprivileged", expected);
    if (expected == "Unprivileged") {
        const auto fast = OpenArpService(TProbeMethod::Fast);
        ASSERT_FALSE(fast);
        EXPECT_FALSE(fast.Reason().empty());
    }
}

// The scanner namespace's hosts file maps the host name to the scanner's lab address.
TEST(LabLocalAddress, IsTheAddressTheHostNameResolvesTo) {
    EXPECT_EQ(LocalIPv4Address(), Env("LAB_SCANNER_IP"));
}

} // namespace
