// Link notices read from recorded rtnetlink messages.
#include "platform/net/LinkMessages.h"
#include "NeighbourReplay.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using replay::Concat;
using replay::Link;
using replay::TBytes;

// One datagram and the reports it must yield, in message order. Datagram is a function, so the
// bytes are built when the test runs; an empty Expected means that nothing may be reported.
struct TLinkCase {
    const char* Name;
    std::function<TBytes()> Datagram;
    std::vector<TLinkReport> Expected;
};

class LinkParse : public testing::TestWithParam<TLinkCase> {};

TEST_P(LinkParse, ReadsIndexNameAndStateWithLengthChecks) {
    const auto reports = ParseLinkMessages(GetParam().Datagram());
    const auto& expected = GetParam().Expected;
    // Ends the test on a count mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(reports.size(), expected.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].IfIndex, expected[i].IfIndex);
        EXPECT_EQ(reports[i].Name, expected[i].Name);
        EXPECT_EQ(reports[i].Running, expected[i].Running);
    }
}

// Link({}) gives index 7, eth0, up and with carrier, and a row overrides just what it names.
// Running needs IFF_UP and IFF_RUNNING together, and an RTM_DELLINK message yields false even with
// both set. The 8-byte body is shorter than the 16 bytes of an ifinfomsg, so it gives no report.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkParse,
    testing::Values(
        TLinkCase{"UpWithCarrier", [] { return Link({}); }, {{7, "eth0", true}}},
        TLinkCase{"AdministrativelyDown",
                  [] { return Link({.Flags = IFF_BROADCAST}); },
                  {{7, "eth0", false}}},
        TLinkCase{"UpWithoutCarrier", [] { return Link({.Flags = IFF_UP}); }, {{7, "eth0", false}}},
        TLinkCase{
            "CarrierButNotUp", [] { return Link({.Flags = IFF_RUNNING}); }, {{7, "eth0", false}}},
        TLinkCase{"DeletedIsNeverRunning",
                  [] { return Link({.Type = RTM_DELLINK}); },
                  {{7, "eth0", false}}},
        TLinkCase{"NoName", [] { return Link({.IfIndex = 3, .Name = ""}); }, {{3, "", true}}},
        TLinkCase{"MessageLongerThanDatagram", [] { return Link({.LengthError = 4}); }, {}},
        TLinkCase{
            "BodyShorterThanHeader", [] { return replay::Message(RTM_NEWLINK, 0, TBytes(8)); }, {}},
        TLinkCase{"NeighbourMessagesSkipped",
                  [] {
                      // The neighbour message comes first, so skipping it has to move on to the
                      // next header and not end the parse.
                      return Concat(Concat(replay::Neighbour({.Address = 0x0500000a}),
                                           Link({.IfIndex = 8, .Name = "eth1"})),
                                    Link({.Flags = 0}));
                  },
                  {{8, "eth1", true}, {7, "eth0", false}}}),
    RowName);

} // namespace
