#include "DnsTestBytes.h"

#include "platform/net/DeviceNames.h"
#include "platform/net/MdnsMessage.h"
#include "platform/net/NetbiosMessage.h"
#include "tests/platform/net/Ip.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

TNetInterface Link(const char* name, unsigned index, const char* address, const char* mask) {
    TNetInterface link;
    link.Name = name;
    link.Index = index;
    link.Address = Ip(address);
    link.Mask = Ip(mask);
    link.Mac = TMacAddress{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(index)};
    link.Up = true;
    return link;
}

// The scanned /24 is split: .0-.127 on eth0 (the scanner is .100), .128-.255 on eth1.
TNetInterfaces SplitLan() {
    return TNetInterfaces({Link("eth0", 2, "10.77.0.100", "255.255.255.128"),
                           Link("eth1", 3, "10.77.0.200", "255.255.255.128")});
}

std::vector<std::uint32_t> Ips(std::initializer_list<const char*> texts) {
    std::vector<std::uint32_t> out;
    for (const char* text : texts)
        out.push_back(Ip(text));
    return out;
}

// The first address, .5, lies on eth0 and so fixes the link. The scanner's own .100 stays in the
// multicast list but leaves the unicast list, although it is among the answered ones; .9 is
// missing there because it did not answer.
TEST(PlanDeviceQuery, StaysOnTheLinkOfTheFirstAddressAndSkipsOwnAndUnanswered) {
    TDeviceNameRequest request;
    request.InUse = Ips({"10.77.0.5", "10.77.0.9", "10.77.0.100", "10.77.0.130", "10.77.0.127"});
    request.Answered = Ips({"10.77.0.5", "10.77.0.100", "10.77.0.130"});
    const auto plan = PlanDeviceQuery(SplitLan(), request);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->IfIndex, 2u);
    EXPECT_EQ(plan->IfAddress, Ip("10.77.0.100"));
    // .127 is eth0's broadcast address, .130 lies on eth1.
    EXPECT_EQ(plan->Multicast, Ips({"10.77.0.5", "10.77.0.9", "10.77.0.100"}));
    EXPECT_EQ(plan->Unicast, Ips({"10.77.0.5"}));
}

TEST(PlanDeviceQuery, NothingWhenNoAddressIsOnALink) {
    TDeviceNameRequest request;
    request.InUse = request.Answered = Ips({"192.0.2.5"});
    EXPECT_FALSE(PlanDeviceQuery(SplitLan(), request).has_value());
}

// A response with one PTR record that maps the address 10.77.0.octet to name.local. The record
// data is built first because its length is written ahead of it: for "printer" that is 1+7 and 1+5
// bytes for the labels and 1 for the closing zero, 15 in all.
std::vector<std::byte> MdnsAnswer(const char* octet, const char* name) {
    TWireBytes rdata;
    rdata.Name({name, "local"});
    TWireBytes m;
    m.Header(0, 0x8400, 0, 1).Name({octet, "0", "77", "10", "in-addr", "arpa"});
    m.U16(12).U16(0x8001).U32(120).U16(int(rdata.Size()));
    return m.Append(rdata).Bytes();
}

// A node status response that lists one name. Its data length is 1 byte for the count plus 18 for
// the entry: 15 of name padded with spaces, 1 suffix byte and 2 bytes of flags. A name longer than
// 15 characters would be cut by the resize.
std::vector<std::byte> NodeStatus(int id, const char* name) {
    std::string padded(name);
    padded.resize(15, ' ');
    TWireBytes m;
    m.Header(id, 0x8400, 0, 1).Name({"CK" + std::string(30, 'A')}).U16(0x21).U16(1).U32(0);
    return m.U16(1 + 18).U8(1).Text(padded).U8(0).U16(0x0400).Bytes();
}

class DeviceAnswers : public testing::Test {
protected:
    // Has to stay declared before Answers, which is constructed from it. Address .5 is in both
    // lists and .9 in the multicast list only, a difference the tests rely on. Each test gets a
    // new pair, so no name carries over.
    TDeviceQueryPlan Plan{2, Ip("10.77.0.100"), Ips({"10.77.0.5", "10.77.0.9"}),
                          Ips({"10.77.0.5"})};
    TDeviceAnswers Answers{Plan};
};

TEST_F(DeviceAnswers, TakesADevicesWordAboutItselfOnce) {
    const auto name =
        Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.9"), 5353, MdnsAnswer("9", "printer"));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->Address, Ip("10.77.0.9"));
    EXPECT_EQ(name->Source, TDeviceNameSource::Mdns);
    EXPECT_EQ(name->Name, "printer.local");
    EXPECT_TRUE(Answers.Named(TDeviceNameSource::Mdns, Ip("10.77.0.9")));
    // The second answer carries a different name, which shows that the first one stands and is not
    // replaced.
    EXPECT_FALSE(
        Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.9"), 5353, MdnsAnswer("9", "other")));

    const auto netbios = Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.5"), 137,
                                      NodeStatus(Answers.NetbiosId(Ip("10.77.0.5")), "PC5"));
    ASSERT_TRUE(netbios.has_value());
    EXPECT_EQ(netbios->Source, TDeviceNameSource::Netbios);
    EXPECT_EQ(netbios->Name, "PC5");
}

// A machine-like name is held back for a device asked directly, and given as it is for one
// that can only be asked on the group.
TEST_F(DeviceAnswers, HoldsAMachineLikeNameOfADeviceAskedDirectly) {
    const char* uuid = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.5"), 5353, MdnsAnswer("5", uuid)));
    EXPECT_TRUE(Answers.Instances().Holds(Ip("10.77.0.5")));
    // Holding the name back still counts as having an mDNS answer; otherwise the device would be
    // asked again. The repeated answer below adds no second leftover.
    EXPECT_TRUE(Answers.Named(TDeviceNameSource::Mdns, Ip("10.77.0.5"))) << "asked again";
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.5"), 5353, MdnsAnswer("5", uuid)));
    const auto left = Answers.Instances().Leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second, std::string(uuid) + ".local");

    const auto groupOnly =
        Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.9"), 5353, MdnsAnswer("9", uuid));
    ASSERT_TRUE(groupOnly.has_value());
    EXPECT_EQ(groupOnly->Name, std::string(uuid) + ".local");
}

// The service types of a device asked directly, from its own address and the mDNS port only;
// a NetBIOS answer tells which names it holds.
TEST_F(DeviceAnswers, TakesWhatADeviceAskedDirectlyOffers) {
    TWireBytes target;
    target.Name({"_ipp", "_tcp", "local"});
    TWireBytes types;
    types.Header(0, 0x8400, 0, 1).Name({"_services", "_dns-sd", "_udp", "local"});
    types.U16(12).U16(1).U32(4500).U16(int(target.Size())).Append(target);
    const auto facts = Answers.TakeFacts(Ip("10.77.0.5"), 5353, types.Bytes());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->Address, Ip("10.77.0.5"));
    EXPECT_TRUE(facts->Name.empty());
    EXPECT_EQ(facts->Facts.MdnsServices, std::vector<std::string>{"_ipp._tcp"});
    EXPECT_TRUE(Answers.HeardFacts(Ip("10.77.0.5")));
    EXPECT_FALSE(Answers.TakeFacts(Ip("10.77.0.9"), 5353, types.Bytes())) << "only on the group";
    EXPECT_FALSE(Answers.TakeFacts(Ip("10.77.0.5"), 40000, types.Bytes()));
    EXPECT_FALSE(Answers.TakeFacts(Ip("10.77.0.5"), 5353, MdnsAnswer("5", "printer")));

    const auto netbios = Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.5"), 137,
                                      NodeStatus(Answers.NetbiosId(Ip("10.77.0.5")), "PC5"));
    ASSERT_TRUE(netbios.has_value());
    EXPECT_TRUE(netbios->Facts.NetbiosWorkstation);
    EXPECT_FALSE(netbios->Facts.NetbiosServer);
}

TEST_F(DeviceAnswers, IgnoresAnswersFromOthersOrOtherPortsOrWithTheWrongId) {
    // Another device naming .9, and .9 from a port that is not mDNS's.
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.5"), 5353, MdnsAnswer("9", "x")));
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.9"), 40000, MdnsAnswer("9", "x")));
    // An address that was not asked about.
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Mdns, Ip("10.77.0.7"), 5353, MdnsAnswer("7", "x")));
    // The id is read from the object under test, so the wrong-id case is simply one more than the
    // expected value; the cast makes 65535 wrap to 0.
    const std::uint16_t id = Answers.NetbiosId(Ip("10.77.0.5"));
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.5"), 137,
                              NodeStatus(static_cast<std::uint16_t>(id + 1), "PC5")));
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.5"), 138, NodeStatus(id, "PC5")));
    // NetBIOS only from the addresses asked directly; an mDNS answer on the NetBIOS socket.
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.9"), 137, NodeStatus(id, "X")));
    EXPECT_FALSE(Answers.Take(TDeviceSocket::Netbios, Ip("10.77.0.5"), 137, MdnsAnswer("5", "x")));
    // Rejected answers must leave no trace either: had one marked its address as named, the
    // device's proper answer would later be dropped.
    EXPECT_FALSE(Answers.Named(TDeviceNameSource::Mdns, Ip("10.77.0.9")));
    EXPECT_FALSE(Answers.Named(TDeviceNameSource::Netbios, Ip("10.77.0.5")));
}

} // namespace
