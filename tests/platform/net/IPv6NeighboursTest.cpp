/*
 * Runs the IPv6 neighbour code on captured packets. SightingOf, EchoSources and DuplicateAnswer
 * are called directly, with a parsed capture or a list of own addresses. FindIPv6Neighbours and
 * ProbeDuplicateAddress run against a TRecordedLink, which is filled with frames before the call
 * and afterwards holds what was sent. The captures start at the IPv6 header, so the sender's MAC
 * is supplied beside each one and the same bytes can come from a host, from the own interface or
 * from a group address.
 */
#include "platform/net/IPv6Neighbours.h"
#include "tests/RowName.h"
#include "tests/platform/net/Icmpv6Captures.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace {

using namespace std::chrono_literals;

using Icmpv6Captures::Address;
using Icmpv6Captures::FromHex;

// The link-local address used with this MAC below is its EUI-64 form: 02 becomes 00 by flipping
// bit 0x02 and ff:fe goes into the middle, giving fe80::6c:76ff:fe00:fa.
const TMacAddress Own{0x02, 0x6c, 0x76, 0, 0, 0xfa};
const TMacAddress Host1{0x02, 0x6c, 0x76, 0, 0, 1};

struct TSightingCase {
    const char* Name;
    const char* Hex;
    TMacAddress From;
    const char* Address; // empty: no sighting
};

class IPv6Sighting : public testing::TestWithParam<TSightingCase> {};

TEST_P(IPv6Sighting, TakesTheAddressTheSenderHolds) {
    const TSightingCase& c = GetParam();
    // Parsing is asserted apart, so an empty sighting below is the decision of SightingOf and not
    // of the parser.
    const auto packet = ParseIcmpv6Packet(FromHex(c.Hex));
    ASSERT_TRUE(packet);
    const auto sighting = SightingOf(*packet, c.From, Own);
    // Rows without an address stop here, before the empty optional could be dereferenced.
    if (!*c.Address) {
        EXPECT_FALSE(sighting);
        return;
    }
    ASSERT_TRUE(sighting);
    EXPECT_EQ(IPv6Text(sighting->Address), c.Address);
    EXPECT_EQ(sighting->Mac, c.From);
}

// EchoReply appears three times with different senders, so the MAC alone decides there.
// 33:33:00:00:00:01 has the group bit (0x01 of the first octet) set, and a group is no single
// station to be sighted.
INSTANTIATE_TEST_SUITE_P(
    Captures, IPv6Sighting,
    testing::Values(
        TSightingCase{"EchoReply", Icmpv6Captures::EchoReply, Host1, "fe80::6c:76ff:fe00:1"},
        TSightingCase{"AdvertisementsTarget", Icmpv6Captures::Advertisement, Host1, "fd77::1"},
        TSightingCase{"SolicitationsSource", Icmpv6Captures::Solicitation, Host1, "fd77::7"},
        TSightingCase{"ReportsSource", Icmpv6Captures::ListenerReport, Host1,
                      "fe80::6c:76ff:fe06:7"},
        TSightingCase{"DuplicateProbeHoldsNothingYet", Icmpv6Captures::DuplicateProbe, Host1, ""},
        TSightingCase{"EchoRequestIsNoAnswer", Icmpv6Captures::EchoRequest, Host1, ""},
        TSightingCase{"OwnFrame", Icmpv6Captures::EchoReply, Own, ""},
        TSightingCase{"GroupMac", Icmpv6Captures::EchoReply, TMacAddress{0x33, 0x33, 0, 0, 0, 1},
                      ""}),
    RowName);

// Listening takes a duplicate-address probe: its sender is about to hold the target.
TEST(IPv6Sighting, AProbeCountsWhenListening) {
    const auto probe = ParseIcmpv6Packet(FromHex(Icmpv6Captures::DuplicateProbe));
    ASSERT_TRUE(probe);
    // The source of the probe is ::, so the address expected here can come only from the target
    // field.
    EXPECT_EQ(SightingOf(*probe, Host1, Own, TProbesHeard::Taken),
              (TIPv6Sighting{Host1, Address("fe80::6c:76ff:fe00:1")}));
    // Taking probes does not lift the rule on own frames: the interface's own probe is still no
    // sighting.
    EXPECT_FALSE(SightingOf(*probe, Own, Own, TProbesHeard::Taken));
}

// The link-local address is given second but must come out first; the others keep their order.
// fd77::1234 shares fd77::/64 with fd77::fa and is dropped, while fd77:0:0:1::fa lies in another
// /64 and stays.
TEST(EchoSources, AreTheLinkLocalThenOnePerPrefix) {
    const std::vector<TOwnIPv6Address> own{{Address("fd77::fa"), 64},
                                           {Address("fe80::6c:76ff:fe00:fa"), 64},
                                           {Address("fd77::1234"), 64},
                                           {Address("2001:db8::fa"), 64},
                                           {Address("fd77:0:0:1::fa"), 64}};
    std::vector<std::string> sources;
    for (const TIPv6Address& source : EchoSources(own))
        sources.push_back(IPv6Text(source));
    EXPECT_EQ(sources, (std::vector<std::string>{"fe80::6c:76ff:fe00:fa", "fd77::fa",
                                                 "2001:db8::fa", "fd77:0:0:1::fa"}));
    // Without a link-local address there are no sources at all, even though a usable prefix is
    // present.
    EXPECT_TRUE(EchoSources({{Address("fd77::fa"), 64}}).empty());
}

// Recorded frames stand in for the wire: each is readable at once, and what is sent is kept.
class TRecordedLink : public IIPv6Link {
public:
    explicit TRecordedLink(std::deque<std::pair<TMacAddress, std::vector<std::byte>>> frames)
        : FFrames(std::move(frames)) {
        // One signal serves the whole queue, because an eventfd stays readable until its counter
        // is read. A link built without frames never becomes readable, so its reader waits for the
        // deadline or a stop.
        if (!FFrames.empty())
            Signal();
    }
    ~TRecordedLink() override { close(FReady); }

    int Fd() const override { return FReady; }
    // Hands out one frame per call in the given order. Copying stops at the end of the buffer, but
    // the length returned is that of the whole frame.
    ssize_t Receive(std::span<std::byte> buffer, TMacAddress& from) override {
        if (FFrames.empty()) {
            std::uint64_t count;
            // Resets the counter so that the descriptor stops polling as readable; otherwise a
            // poll loop would spin on an empty queue until its deadline.
            [[maybe_unused]] const ssize_t drained = read(FReady, &count, sizeof count);
            // Set after the read, which may change errno itself.
            errno = EAGAIN;
            return -1;
        }
        // The pair is moved into locals first, since pop_front destroys the element.
        auto [mac, bytes] = std::move(FFrames.front());
        FFrames.pop_front();
        from = mac;
        std::memcpy(buffer.data(), bytes.data(), std::min(buffer.size(), bytes.size()));
        return static_cast<ssize_t>(bytes.size());
    }
    bool Send(std::span<const std::byte> packet, const TMacAddress& to) override {
        // The span only views the caller's memory, so the bytes are copied to outlive the call.
        Sent.emplace_back(to, std::vector<std::byte>(packet.begin(), packet.end()));
        return true;
    }

    std::vector<std::pair<TMacAddress, std::vector<std::byte>>> Sent;

private:
    void Signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(FReady, &one, sizeof one);
    }
    // Non-blocking, because Receive also reads it when nothing was ever signalled, and that read
    // would otherwise hang.
    int FReady = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::deque<std::pair<TMacAddress, std::vector<std::byte>>> FFrames;
};

TEST(FindIPv6Neighbours, AsksEveryPrefixOnceAndKeepsEachSightingOnce) {
    // The repeated echo reply must collapse into one sighting, while the advertisement adds a
    // second for the same MAC: sightings differ by MAC and address together. The last frame bears
    // the own MAC and adds none.
    TRecordedLink link({{Host1, FromHex(Icmpv6Captures::EchoReply)},
                        {Host1, FromHex(Icmpv6Captures::EchoReply)},
                        {Host1, FromHex(Icmpv6Captures::Advertisement)},
                        {Host1, FromHex("6000")}, // a cut packet is skipped
                        {Own, FromHex(Icmpv6Captures::EchoReply)}});
    const TIPv6FindPlan plan{Own, {Address("fe80::6c:76ff:fe00:fa"), Address("fd77::fa")}, 50ms};
    const auto found = FindIPv6Neighbours(link, plan);
    EXPECT_EQ(found, (std::vector<TIPv6Sighting>{{Host1, Address("fe80::6c:76ff:fe00:1")},
                                                 {Host1, Address("fd77::1")}}));

    // Two echoes to all nodes, one from each source, then the query from the link-local one;
    // then host 1 is asked for the address it would form in fd77::/64.
    ASSERT_EQ(link.Sent.size(), 4u);
    const TMacAddress allNodes{0x33, 0x33, 0, 0, 0, 1};
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(link.Sent[i].first, allNodes);
        TIPv6Address source{};
        // The source address follows 8 bytes of IPv6 header: version and flow label (4), payload
        // length (2), next header (1) and hop limit (1). It is read raw because the third packet,
        // a listener query, is not one the parser accepts.
        std::memcpy(source.data(), link.Sent[i].second.data() + 8, source.size());
        sources.push_back(IPv6Text(source));
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"fe80::6c:76ff:fe00:fa", "fd77::fa",
                                                 "fe80::6c:76ff:fe00:fa"}));
    // The extra 8 bytes skip the hop-by-hop header that stands before the ICMPv6 type.
    EXPECT_EQ(link.Sent[2].second[Icmpv6Protocol::HeaderLength + 8],
              std::byte(Icmpv6Protocol::MulticastQuery));
    const auto asked = ParseIcmpv6Packet(link.Sent[3].second);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Type, Icmpv6Protocol::NeighbourSolicitation);
    // The /64 of the source fd77::fa joined with the EUI-64 form of 02:6c:76:00:00:01, which is
    // 006c:76ff:fe00:0001.
    EXPECT_EQ(IPv6Text(asked->Target), "fd77::6c:76ff:fe00:1");
    // The solicited-node group keeps the low 24 bits of the target, here 00:00:01, behind
    // 33:33:ff.
    EXPECT_EQ(link.Sent[3].first, (TMacAddress{0x33, 0x33, 0xff, 0, 0, 1}));
}

TEST(FindIPv6Neighbours, EndsWhenStopped) {
    TRecordedLink link({});
    // The counter starts at 1, so the stop descriptor is readable before the search begins.
    const int stop = eventfd(1, EFD_CLOEXEC);
    const TIPv6FindPlan plan{Own, {Address("fe80::6c:76ff:fe00:fa")}, 60s};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(FindIPv6Neighbours(link, plan, stop).empty());
    // Half of the 60 s plan leaves a slow machine ample room and still proves that the deadline
    // did not end the search.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    close(stop);
}

struct TDuplicateCase {
    const char* Name;
    const char* Hex;
    // The address being probed for, which need not be the one the packet names.
    const char* Target;
    TMacAddress From;
    bool Answers;
};

class IPv6DuplicateAnswer : public testing::TestWithParam<TDuplicateCase> {};

TEST_P(IPv6DuplicateAnswer, IsAnAdvertisementOrAProbeForTheTarget) {
    const TDuplicateCase& c = GetParam();
    const auto packet = ParseIcmpv6Packet(FromHex(c.Hex));
    ASSERT_TRUE(packet);
    // An answer is reported as the MAC of its sender, so that the holder of the address can be
    // named.
    EXPECT_EQ(DuplicateAnswer(*packet, c.From, Own, Address(c.Target)),
              c.Answers ? std::optional(c.From) : std::nullopt);
}

// Both DuplicateProbe rows use the same bytes: from another host they mean a rival for the
// address, from the own MAC they are only the own probe heard again.
INSTANTIATE_TEST_SUITE_P(
    Captures, IPv6DuplicateAnswer,
    testing::Values(
        TDuplicateCase{"Advertisement", Icmpv6Captures::Advertisement, "fd77::1", Host1, true},
        TDuplicateCase{"AdvertisementOfAnother", Icmpv6Captures::Advertisement, "fd77::2", Host1,
                       false},
        TDuplicateCase{"AnotherHostsProbe", Icmpv6Captures::DuplicateProbe, "fe80::6c:76ff:fe00:1",
                       Host1, true},
        TDuplicateCase{"OwnProbe", Icmpv6Captures::DuplicateProbe, "fe80::6c:76ff:fe00:1", Own,
                       false},
        // A solicitation from a held address only asks for the target's MAC.
        TDuplicateCase{"Solicitation", Icmpv6Captures::Solicitation, "fd77::fa", Host1, false}),
    RowName);

TEST(ProbeDuplicateAddress, ProbesThreeTimesFromTheUnspecifiedAddressWhenNothingAnswers) {
    TRecordedLink link({});
    EXPECT_TRUE(ProbeDuplicateAddress(link, Own, Address("fd77::1"), -1, 1ms).empty());
    ASSERT_EQ(link.Sent.size(), 3u);
    // The solicited-node group of fd77::1, whose low 24 bits are 00:00:01.
    const TMacAddress group{0x33, 0x33, 0xff, 0, 0, 1};
    for (const auto& [to, bytes] : link.Sent) {
        EXPECT_EQ(to, group);
        const auto probe = ParseIcmpv6Packet(bytes);
        ASSERT_TRUE(probe);
        // A probing host does not hold the address yet, so it must not appear as the source.
        EXPECT_TRUE(IsUnspecified(probe->Source));
        EXPECT_EQ(IPv6Text(probe->Target), "fd77::1");
    }
}

TEST(ProbeDuplicateAddress, AnAnswerEndsTheProbing) {
    // Both answers are queued before the first probe goes out. The holder is still listed once,
    // and the second and third probes are never sent.
    TRecordedLink link({{Host1, FromHex(Icmpv6Captures::Advertisement)},
                        {Host1, FromHex(Icmpv6Captures::Advertisement)}});
    EXPECT_EQ(ProbeDuplicateAddress(link, Own, Address("fd77::1"), -1, 20ms),
              std::vector<TMacAddress>{Host1});
    EXPECT_EQ(link.Sent.size(), 1u);
}

} // namespace
