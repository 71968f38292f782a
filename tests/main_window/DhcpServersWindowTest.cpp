/*
 * Drives the window with a stubbed DHCP query, or with a listener that fails to start, and
 * compares the console with the lines expected. The query stub notes its interface and thread
 * under Lock, waits at Gate, sets Returned and hands back Answer. A test therefore sets Answer,
 * and closes a gate if it needs one, before it starts the search, then processes events until the
 * console has caught up. Holding Gate makes the answer late; holding ProbeGate lets it come while
 * the probes still run.
 */
#include "CheckIPsFixture.h"
#include "tests/RowName.h"

#include <arpa/inet.h>

#include <thread>

namespace {

// Both addresses are kept as inet_addr gives them, in network byte order. Only the last MAC byte
// varies: 9 gives 02:00:00:00:00:09.
TDhcpOffer OfferFrom(const char* server, std::uint8_t last, const char* offered) {
    TDhcpOffer offer;
    offer.ServerId = inet_addr(server);
    offer.ServerMac = {0x02, 0, 0, 0, 0, last};
    offer.Offered = inet_addr(offered);
    return offer;
}

// The window asks the DHCP servers once per search, on a worker, and says on the console who
// answered once the probes have ended.
class DhcpServersWindow : public CheckIPsFixture {
protected:
    void Configure(TCheckIPsSystem& system) override {
        system.AskDhcpServers = [this](const std::string& interface,
                                       const TWorkerStop&) -> TResult<std::vector<TDhcpOffer>> {
            {
                // The guard's block ends before Gate.Wait, so a stub held at the gate does not
                // keep Lock from the test.
                std::lock_guard guard(Lock);
                Asked.push_back(interface);
                // Sticky: one call on the UI thread keeps it true, whatever thread later calls
                // come on.
                OnUiThread = OnUiThread || std::this_thread::get_id() == UiThread;
            }
            Gate.Wait();
            // Set before the window has the answer, so a test that sees it must still process
            // events before it looks for the lines.
            Returned = true;
            return Answer;
        };
    }

    std::thread::id UiThread = std::this_thread::get_id();
    TGate Gate;
    // The stub reads it without Lock, so a test sets it before the search starts.
    TResult<std::vector<TDhcpOffer>> Answer = std::vector<TDhcpOffer>{};
    std::mutex Lock;
    std::vector<std::string> Asked;
    bool OnUiThread = false;
    std::atomic<bool> Returned{false};
};

struct TServersCase {
    const char* Name;
    std::vector<TDhcpOffer> Offers;
    TConsoleScript Lines;
};

class DhcpServersLines : public DhcpServersWindow,
                         public testing::WithParamInterface<TServersCase> {};

TEST_P(DhcpServersLines, FollowTheSearchsLinesAnsweredAfterTheProbes) {
    // Closed before the scan, so the answer cannot arrive until Scan has returned.
    Gate.Close();
    Answer = GetParam().Offers;
    Scan();
    Gate.Open();
    const TConsoleScript want = NamingLines() + GetParam().Lines;
    EXPECT_TRUE(ProcessEventsUntil([&] { return bool(ConsoleShows(want)); }));
    EXPECT_TRUE(ConsoleShows(want));
    std::lock_guard guard(Lock);
    // Comparing the whole vector checks the interface and the count at once: a second query would
    // add an element.
    EXPECT_EQ(Asked, std::vector<std::string>{"stub0"});
    EXPECT_FALSE(OnUiThread);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DhcpServersLines,
    testing::Values(
        TServersCase{"None", {}, {Line(clSilver, "응답한 DHCP 서버가 없습니다.")}},
        TServersCase{"One",
                     {OfferFrom("192.0.2.1", 1, "192.0.2.50")},
                     {Line(clSilver, "DHCP 서버 192.0.2.1 (02:00:00:00:00:01): 192.0.2.50 을 "
                                     "제공합니다.")}},
        TServersCase{
            "TwoInRed",
            {OfferFrom("192.0.2.1", 1, "192.0.2.50"), OfferFrom("192.0.2.9", 9, "192.0.2.150")},
            {Line(clRed, "DHCP 서버 2 개가 응답했습니다. 하나 외에는 허가되지 않은 서버일 수 "
                         "있습니다."),
             Line(clRed, "DHCP 서버 192.0.2.1 (02:00:00:00:00:01): 192.0.2.50 을 제공합니다."),
             Line(clRed, "DHCP 서버 192.0.2.9 (02:00:00:00:00:09): 192.0.2.150 을 제공합니다.")}}),
    RowName);

// Three lines that come once the search is over leave the page where it was: its first row,
// the run's answer, stays in view.
TEST_F(DhcpServersWindow, ALateAnswerKeepsTheRunsAnswerInView) {
    Answer = std::vector{OfferFrom("192.0.2.1", 1, "192.0.2.50"),
                         OfferFrom("192.0.2.9", 9, "192.0.2.150")};
    Gate.Close();
    Scan();
    // The page must start at its first row, or the check at the end would prove nothing about the
    // late lines.
    ASSERT_TRUE(Window->crt->PageStartShown());
    Gate.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Returned.load(); }));
    // Either sign will do: the new lines may land below the rows in view, where ShownText does not
    // find them and only ScrolledBack tells of them.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Window->crt->ShownText().contains(QString::fromUtf8("DHCP 서버")) ||
               Window->crt->ScrolledBack() > 0;
    }));
    // Were all the lines to fit, the first row would stay in view whatever the window did, and the
    // next check would pass for nothing.
    EXPECT_GT(Window->crt->ScrolledBack(), 0) << "the lines fit the page: no case";
    EXPECT_EQ(Window->crt->ShownText().section('\n', 0, 0),
              QString::fromUtf8("모든 IP 에 대한 사용 여부를 확인했습니다."));
}

// An answer that comes while the probes run is kept for the console the probe run's end
// clears, not lost with it.
TEST_F(DhcpServersWindow, AnAnswerDuringTheProbesComesAfterTheirEnd) {
    Answer = std::vector{OfferFrom("192.0.2.1", 1, "192.0.2.50")};
    // Gate stays open here, so only the probes are held and the query can return ahead of them.
    ProbeGate.Close();
    Search();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Returned.load(); }));
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    ASSERT_TRUE(NamingDone());
    const TConsoleScript want =
        NamingLines() +
        TConsoleScript{
            Line(clSilver, "DHCP 서버 192.0.2.1 (02:00:00:00:00:01): 192.0.2.50 을 제공합니다.")};
    EXPECT_TRUE(ProcessEventsUntil([&] { return bool(ConsoleShows(want)); }));
}

TEST_F(DhcpServersWindow, AFailureIsSaidAndEachSearchAsksOnce) {
    Answer = Error("CAP_NET_RAW is not permitted");
    Scan();
    const TConsoleScript want =
        NamingLines() +
        TConsoleScript{
            Line(clSilver, "DHCP 서버를 확인하지 못했습니다: CAP_NET_RAW is not permitted")};
    EXPECT_TRUE(ProcessEventsUntil([&] { return bool(ConsoleShows(want)); }));
    Scan();
    EXPECT_TRUE(ProcessEventsUntil([&] { return bool(ConsoleShows(want)); }));
    std::lock_guard guard(Lock);
    // Both searches want the same lines, so the console alone cannot tell them apart; two entries
    // for two scans can.
    EXPECT_EQ(Asked.size(), 2u);
}

// Where DHCP on the wire cannot be heard, the console says so after the probes, each search.
class DhcpUnheardWindow : public CheckIPsFixture {
protected:
    void Configure(TCheckIPsSystem& system) override {
        system.ListenDhcp = [](const std::string&) -> TResult<TDhcpLinkStart> {
            return Error("it needs the probe helper's capability");
        };
    }
};

TEST_F(DhcpUnheardWindow, TheConsoleSaysDhcpIsNotHeard) {
    const TConsoleScript want =
        NamingLines() +
        TConsoleScript{Line(clSilver, "회선의 DHCP 는 듣지 못했습니다. (it needs the probe "
                                      "helper's capability)")};
    // The second pass shows that the failure is said again, not just the first time; the index
    // printed tells which pass failed.
    for (int search = 0; search < 2; ++search) {
        Scan();
        EXPECT_TRUE(ProcessEventsUntil([&] { return bool(ConsoleShows(want)); })) << search;
    }
}

} // namespace
