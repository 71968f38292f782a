/*
 * Checks which interface is chosen for an address and what the ARP service does with that choice.
 * The tests share the made-up interface list of Machine(). The first ones ask TNetInterfaces
 * directly; the later ones call Probe on a TRecordingService, which notes the interface and
 * address instead of sending, so they can tell an answer given without probing from a real probe.
 */
#include "platform/net/NetInterfaces.h"
#include "platform/net/ArpServiceBase.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

TNetInterface Link(const char* name, unsigned index, const char* address, const char* mask,
                   bool withMac = true) {
    TNetInterface link;
    link.Name = name;
    link.Index = index;
    link.Address = Ip(address);
    link.Mask = Ip(mask);
    // The index is the last byte of the MAC, so a result shows which interface it came from: eth0,
    // index 2, ends in 02.
    if (withMac)
        link.Mac = TMacAddress{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(index)};
    link.Up = true;
    return link;
}

TNetInterfaces Machine() {
    auto down = Link("down0", 4, "172.16.0.1", "255.255.0.0");
    down.Up = false;
    auto tunnel = Link("wg0", 5, "10.9.0.1", "255.255.255.0");
    tunnel.NoArp = true;
    auto loopback = Link("lo", 1, "127.0.0.1", "255.0.0.0", false);
    loopback.Loopback = true;
    return TNetInterfaces({loopback, Link("eth0", 2, "10.77.0.250", "255.255.255.0"),
                           Link("br0", 3, "10.77.0.1", "255.255.0.0"),
                           Link("eth1", 6, "192.168.5.1", "255.255.255.128"), down, tunnel,
                           Link("ipip0", 7, "10.200.0.1", "255.255.255.0", false)});
}

struct TOnLinkCase {
    const char* Name;
    const char* Address;
    const char* Interface; // nullptr: on no directly connected subnet
};

class OnLinkInterface : public testing::TestWithParam<TOnLinkCase> {};

TEST_P(OnLinkInterface, PicksTheInterfaceWhoseSubnetHoldsTheAddress) {
    const auto machine = Machine();
    const TNetInterface* link = machine.OnLinkInterfaceFor(Ip(GetParam().Address));
    // An empty name stands for "no interface" on both sides, so one comparison covers found and
    // not found.
    EXPECT_EQ(link ? link->Name : "", GetParam().Interface ? GetParam().Interface : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnLinkInterface,
    testing::Values(TOnLinkCase{"LongestPrefixWins", "10.77.0.5", "eth0"},
                    TOnLinkCase{"Bridge", "10.77.3.5", "br0"},
                    TOnLinkCase{"LastHostOfA25", "192.168.5.126", "eth1"},
                    TOnLinkCase{"NetworkAddress", "192.168.5.0", nullptr},
                    TOnLinkCase{"BroadcastAddress", "192.168.5.127", nullptr},
                    TOnLinkCase{"JustOutside", "192.168.5.128", nullptr},
                    TOnLinkCase{"InterfaceDown", "172.16.3.3", nullptr},
                    TOnLinkCase{"LinkWithoutArp", "10.9.0.5", nullptr},
                    TOnLinkCase{"LinkWithoutEthernetAddress", "10.200.0.5", nullptr},
                    TOnLinkCase{"Loopback", "127.0.0.5", nullptr},
                    TOnLinkCase{"LimitedBroadcast", "255.255.255.255", nullptr},
                    TOnLinkCase{"OffLink", "8.8.8.8", nullptr}),
    RowName);

// Loopback counts here, although OnLinkInterfaceFor passes it over: the address is this machine's
// own even if nothing can be asked there. An interface that is down owns nothing.
TEST(OwnAddress, IsFoundOnUpInterfacesOnly) {
    const auto machine = Machine();
    ASSERT_NE(machine.OwnerOf(Ip("10.77.0.250")), nullptr);
    EXPECT_EQ(machine.OwnerOf(Ip("10.77.0.250"))->Name, "eth0");
    EXPECT_NE(machine.OwnerOf(Ip("127.0.0.1")), nullptr);
    EXPECT_EQ(machine.OwnerOf(Ip("172.16.0.1")), nullptr);
    EXPECT_EQ(machine.OwnerOf(Ip("10.77.0.251")), nullptr);
}

// Records what reaches the wire-facing half of a service.
class TRecordingService : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;
    TProbeMethod Method() const override { return TProbeMethod::Fast; }
    std::vector<std::pair<std::string, std::uint32_t>> Probed;

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                             const TWorkerStop&) override {
        Probed.emplace_back(link.Name, address);
        // Always NotAnswered, so an Answered result in these tests can only come from the base
        // class.
        return {TProbeOutcome::NotAnswered, std::nullopt};
    }
};

TEST(ArpServiceRules, OwnAddressAnswersWithOwnMacWithoutProbing) {
    TRecordingService service(Machine());
    const auto result = service.Probe(Ip("10.77.0.250"), {});
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, (TMacAddress{0x02, 0, 0, 0, 0, 2}));
    EXPECT_TRUE(service.Probed.empty());
}

// Unknown, never free: nothing was asked.
TEST(ArpServiceRules, OffLinkAddressSendsNothingAndIsNoAnswer) {
    TRecordingService service(Machine());
    // One address for each reason: outside br0's /16, on the link without ARP, the broadcast
    // address of eth1, and loopback. The outcome and the text are the same for all four.
    for (const char* address : {"10.78.0.5", "10.9.0.5", "192.168.5.127", "127.0.0.5"}) {
        const TProbeResult result = service.Probe(Ip(address), {});
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed) << address;
        EXPECT_EQ(result.Error, "not on a directly connected subnet: nothing sent") << address;
    }
    EXPECT_TRUE(service.Probed.empty());
    EXPECT_EQ(service.InterfaceFor(Ip("10.78.0.5")), std::nullopt);
}

// The address fits eth0 and br0, and the longer prefix must win. InterfaceFor has to name the same
// interface that the probe used.
TEST(ArpServiceRules, OnLinkAddressIsProbedOnItsInterface) {
    TRecordingService service(Machine());
    service.Probe(Ip("10.77.0.17"), {});
    // Stops the test here if nothing was recorded, because the next lines index the first entry.
    ASSERT_EQ(service.Probed.size(), 1u);
    EXPECT_EQ(service.Probed[0].first, "eth0");
    EXPECT_EQ(service.Probed[0].second, Ip("10.77.0.17"));
    EXPECT_EQ(service.InterfaceFor(Ip("10.77.0.17")), "eth0");
}

} // namespace
