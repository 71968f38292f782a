/*
 * Checks the board on which the sources of host names report and from which settled names are
 * taken. A host settles when its best name can no longer be beaten, that is, when each better
 * source has said it has none; the order is DNS, mDNS, UPnP, DHCP, NetBIOS, then the bare address.
 * Sources call Named, NoName or SourceDone, and TakeSettled hands out each settled host once,
 * waiting up to a limit if there is none.
 */
#include "scan/NameBoard.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using S = TNameSource;

// What one source said of a host: nothing yet (Pending), that it has no name, or a name.
struct TWord {
    // Pending comes first and is the default, so a word left out of a row means the source has not
    // spoken.
    enum { Pending, None, Name } Kind = Pending;
    const char* Text = "";
};
constexpr TWord Pending{};
constexpr TWord None{TWord::None};
constexpr TWord Name(const char* text) {
    return {TWord::Name, text};
}

struct TSettleCase {
    const char* Name;
    // The columns run from the best source to the worst, so in a row a name must wait for any
    // Pending to its left.
    TWord Dns, Mdns, Upnp, Dhcp, Netbios;
    bool Settled;
    const char* Want = ""; // the name once settled, empty for the address
    S Source = S::Address;
};

// A Pending word makes no call at all: silence is what keeps the board waiting.
void Say(TNameBoard& board, TNameSource source, const TWord& word) {
    if (word.Kind == TWord::Name)
        board.Named(0, source, word.Text);
    else if (word.Kind == TWord::None)
        board.NoName(0, source);
}

class NameBoardSettle : public testing::TestWithParam<TSettleCase> {};

TEST_P(NameBoardSettle, TakesTheBestSourceThatCanStillAnswer) {
    const TSettleCase& row = GetParam();
    TNameBoard board(1);
    // The worst source speaks first, so a board that simply kept the first name it heard would
    // fail the rows with several names.
    Say(board, S::Netbios, row.Netbios);
    Say(board, S::Dhcp, row.Dhcp);
    Say(board, S::Upnp, row.Upnp);
    Say(board, S::Mdns, row.Mdns);
    Say(board, S::Dns, row.Dns);
    // A limit of 0 ms asks for what is settled now, without waiting, so unsettled rows return at
    // once.
    const auto settled = board.TakeSettled(0ms);
    ASSERT_EQ(settled.size(), row.Settled ? 1u : 0u);
    // With a single host on the board, taking it is the same as having taken all.
    EXPECT_EQ(board.AllTaken(), row.Settled);
    if (row.Settled) {
        EXPECT_EQ(settled[0].Name, row.Want);
        EXPECT_EQ(settled[0].Source, row.Source);
    }
}

// Rows come in pairs around each rule. A UPnP name stays back while mDNS is Pending, but is taken
// once mDNS has none, even with DHCP still open. With no source left the name is empty and the
// source is Address.
INSTANTIATE_TEST_SUITE_P(
    Rows, NameBoardSettle,
    testing::Values(
        TSettleCase{"NothingSaid", Pending, Pending, Pending, Pending, Pending, false},
        TSettleCase{"DnsNameBeforeTheDevicesAnswer", Name("a.lab"), Pending, Pending, Pending,
                    Pending, true, "a.lab", S::Dns},
        TSettleCase{"DnsNameOverDeviceNames", Name("a.lab"), Name("a.local"), Name("TV"),
                    Name("dh"), Name("A"), true, "a.lab", S::Dns},
        TSettleCase{"MdnsNameWhileDnsIsUnderWay", Pending, Name("a.local"), Pending, Pending,
                    Pending, false},
        TSettleCase{"MdnsNameOnceDnsHasNone", None, Name("a.local"), Pending, Pending, Pending,
                    true, "a.local", S::Mdns},
        TSettleCase{"UpnpNameWhileMdnsMayAnswer", None, Pending, Name("TV"), Pending, Pending,
                    false},
        TSettleCase{"UpnpNameOverDhcp", None, None, Name("TV"), Name("dh"), Pending, true, "TV",
                    S::Upnp},
        TSettleCase{"UpnpNameOverNetbios", None, None, Name("TV"), None, Name("A"), true, "TV",
                    S::Upnp},
        TSettleCase{"DhcpNameWhileUpnpMayAnswer", None, None, Pending, Name("dh"), Pending, false},
        TSettleCase{"DhcpNameOverNetbios", None, None, None, Name("dh"), Name("A"), true, "dh",
                    S::Dhcp},
        TSettleCase{"NetbiosNameWhileDhcpMayAnswer", None, None, None, Pending, Name("A"), false},
        TSettleCase{"NetbiosNameWhileUpnpMayAnswer", None, None, Pending, None, Name("A"), false},
        TSettleCase{"NetbiosNameOnceTheBetterOnesHaveNone", None, None, None, None, Name("A"), true,
                    "A", S::Netbios},
        TSettleCase{"NoSourceLeft", None, None, None, None, None, true, "", S::Address},
        TSettleCase{"NetbiosStillAsked", None, None, None, None, Pending, false}),
    RowName);

TEST(NameBoard, ABlankNameNamesNothingAndTheFirstNameStands) {
    TNameBoard board(1);
    board.NoName(0, S::Dns);
    // Blank text neither names the host nor counts as mDNS having no name, so a real mDNS name can
    // still follow.
    board.Named(0, S::Mdns, " \t ");
    EXPECT_TRUE(board.TakeSettled(0ms).empty());
    board.Named(0, S::Mdns, "  cam.local\r\n");
    // A second name from the same source is ignored, even before the first has been taken.
    board.Named(0, S::Mdns, "other.local");
    const auto settled = board.TakeSettled(0ms);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].Name, "cam.local");
}

TEST(NameBoard, ADoneSourceGivesUpOnEveryHostItHasNotNamedAndEachHostComesOnce) {
    TNameBoard board(3);
    for (std::size_t host = 0; host < 3; ++host)
        board.NoName(host, S::Dns);
    // NetBIOS is the lowest source, so host 1 must wait for mDNS, UPnP and DHCP, while host 2's
    // mDNS name needs only the DNS answer already given.
    board.Named(1, S::Netbios, "ONE");
    board.Named(2, S::Mdns, "two.local");
    const auto first = board.TakeSettled(0ms);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Host, 2u);
    board.SourceDone(S::Mdns);
    board.SourceDone(S::Upnp);
    board.SourceDone(S::Dhcp); // host 1's NetBIOS name is now the best it can get
    const auto second = board.TakeSettled(0ms);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Host, 1u);
    EXPECT_EQ(second[0].Name, "ONE");
    EXPECT_EQ(second[0].Source, S::Netbios);
    // Host 0 has no name yet, and NetBIOS could still give it one.
    EXPECT_FALSE(board.AllTaken());
    // Ending a source twice must change nothing; host 0 then falls back to its address.
    board.SourceDone(S::Netbios);
    board.SourceDone(S::Netbios);
    const auto last = board.TakeSettled(0ms);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Host, 0u);
    EXPECT_EQ(last[0].Source, S::Address);
    EXPECT_TRUE(board.AllTaken());
    EXPECT_TRUE(board.TakeSettled(0ms).empty());
}

TEST(NameBoard, TakeWakesAsAHostSettles) {
    TNameBoard board(1);
    // The short sleep makes it likely that TakeSettled is already waiting when the name arrives; a
    // name that came earlier would pass as well.
    std::thread helper([&] {
        std::this_thread::sleep_for(20ms);
        board.Named(0, S::Dns, "late.lab");
    });
    // Bounded: a board that missed the wake-up returns empty after the limit.
    const auto settled = board.TakeSettled(10s);
    // Joined before the assertions, because a failed ASSERT returns from the test and destroying a
    // joinable std::thread ends the program.
    helper.join();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].Name, "late.lab");
}

} // namespace
