// The watch between the listener's thread and the UI thread: frames from the replay wire go
// through the real listener into the session's inbox, its events into the history, with a clock
// that moves only when the tracker looks at it.
#include "scan/WatchSession.h"

#include "scan/history/ScanHistory.h"
#include "tests/ScratchDir.h"
#include "tests/Sync.h"
#include "tests/TestApp.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/FakeDhcpLink.h"
#include "tests/platform/net/ReplayLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const Network = "lab network";

// Every call of the session to its view, in order.
class TWatchRecorder : public IWatchView {
public:
    void WatchEvent(const TWatchEvent& event) override { Events.push_back(event); }
    void WatchNotice(const TWatchNotice& notice) override { Notices.push_back(notice); }

    std::vector<TWatchNotice> NoticesOf(TWatchNotice::TKind kind) const {
        std::vector<TWatchNotice> found;
        std::copy_if(Notices.begin(), Notices.end(), std::back_inserter(found),
                     [&](const TWatchNotice& notice) { return notice.Kind == kind; });
        return found;
    }
    bool HasEventOf(const char* address) const {
        return std::any_of(Events.begin(), Events.end(), [&](const TWatchEvent& event) {
            return event.Address == ntohl(Ip(address));
        });
    }

    std::vector<TWatchEvent> Events;
    std::vector<TWatchNotice> Notices;
};

// Five seconds on at every look: past the conflict window, so that every other MAC heard for an
// address is a change, however fast the frames come.
TWatchClock SteppingClock() {
    auto now = std::make_shared<TWatchInstant>(TWatchInstant{
        {}, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())});
    return [now] {
        now->Steady += 5s;
        now->Wall += 5s;
        return *now;
    };
}

std::vector<TFrame> Senders(std::initializer_list<std::pair<int, const char*>> senders) {
    std::vector<TFrame> frames;
    for (const auto& [mac, address] : senders)
        frames.push_back(Reply(Mac(mac), address));
    return frames;
}

class WatchSessionTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        TestApp();
    }
    void TearDown() override {
        Watch.reset();
        // The listener's worker goes with the watch, but only once it has seen the stop.
        EXPECT_TRUE(TWorkers::WaitForRetired(std::chrono::steady_clock::now() + 10s));
        ScratchDir::TearDown();
    }

    // A watch of 10.77.0.0/24 on the replay wire, with the history at historyPath.
    void Start(const std::string& historyPath) {
        TWatchOptions options;
        options.Listen.Interface = "eth0";
        options.Listen.OpenLink = ReplayOpener(Wire);
        options.Listen.InterfaceIndex = [](const std::string&) { return 2u; };
        options.HistoryPath = historyPath;
        options.Networks = {Network};
        options.Clock = SteppingClock();
        options.ListenDhcp = ListenDhcp;
        Watch = std::make_unique<TWatchSession>(ParseScanTarget("10.77.0.0/24").Value(),
                                                std::move(options), View);
        const auto started = Watch->Start({});
        ASSERT_TRUE(started) << started.Reason();
    }

    // The history's folder is a file, so that every open fails until Mend; returns once the
    // watch's first read of it has failed.
    void StartWithBrokenHistory() {
        WriteFile("history", "not a folder");
        Start(HistoryPath());
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return View.NoticesOf(TWatchNotice::TKind::History).size() == 1;
        })) << "the first read of a broken history said nothing";
    }
    // With the scan the watch began with: a network is recalled from its first run on.
    void Mend() {
        std::filesystem::remove(PathOf("history"));
        std::filesystem::create_directory(PathOf("history"));
        auto open = TScanHistory::Open(HistoryPath());
        ASSERT_TRUE(open) << open.Reason();
        const auto recorded = open->History->Record({Network, 1000, {}});
        ASSERT_TRUE(recorded) << recorded.Reason();
    }
    std::string HistoryPath() const { return PathOf("history/lumvex.db"); }

    // Delivers the watch's messages until it has had events events and no write is under way.
    testing::AssertionResult Settles(std::size_t events) {
        if (ProcessEventsUntil([&] { return View.Events.size() >= events && !Watch->Recording(); }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << View.Events.size() << " events of " << events
                                           << (Watch->Recording() ? ", still writing" : "");
    }

    // The MACs the history holds for 10.77.0.hostNo.
    std::vector<TMacAddress> Recorded(int hostNo) {
        auto open = TScanHistory::Open(HistoryPath());
        if (!open) {
            ADD_FAILURE() << open.Reason();
            return {};
        }
        auto memory = open->History->Recall(Network);
        if (!memory) {
            ADD_FAILURE() << memory.Reason();
            return {};
        }
        std::vector<TMacAddress> macs;
        for (const TSeenMac& seen : memory->Hosts[hostNo - 1].Macs)
            macs.push_back(seen.Mac);
        std::sort(macs.begin(), macs.end());
        return macs;
    }

    std::shared_ptr<TReplayWire> Wire = std::make_shared<TReplayWire>();
    TNamedDhcpLinkOpener ListenDhcp; // none: DHCP is not heard
    TWatchRecorder View;
    std::unique_ptr<TWatchSession> Watch;
};

// Regression: a batch whose write failed was lost, though the next write could have taken it.
TEST_F(WatchSessionTest, FailedWriteIsKeptForTheNext) {
    StartWithBrokenHistory();
    Wire->Hear(Senders({{5, "10.77.0.5"}}));
    ASSERT_TRUE(Settles(1));
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::History).size(), 2u) << "the write's failure";
    EXPECT_EQ(Watch->Unrecorded(), 1u);

    Mend();
    Wire->Hear(Senders({{6, "10.77.0.6"}}));
    ASSERT_TRUE(Settles(2));
    EXPECT_EQ(Watch->Unrecorded(), 0u);
    EXPECT_EQ(Recorded(5), std::vector{Mac(5)});
    EXPECT_EQ(Recorded(6), std::vector{Mac(6)});
}

// Regression: every batch that could not be written said so, a line per batch while the disk
// was full. Writing that starts to fail is said once, and once that it works again; what was
// heard meanwhile is written then.
TEST_F(WatchSessionTest, FailingHistoryIsSaidOnceAndItsReturnOnce) {
    StartWithBrokenHistory();
    for (int host = 5; host <= 7; ++host) {
        Wire->Hear(Senders({{host, ("10.77.0." + std::to_string(host)).c_str()}}));
        ASSERT_TRUE(Settles(host - 4));
    }
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::History).size(), 2u)
        << "the first read's failure and the first write's";
    EXPECT_EQ(Watch->Unrecorded(), 3u);

    Mend();
    Wire->Hear(Senders({{8, "10.77.0.8"}}));
    ASSERT_TRUE(Settles(4));
    Wire->Hear(Senders({{9, "10.77.0.9"}}));
    ASSERT_TRUE(Settles(5));
    const auto back = View.NoticesOf(TWatchNotice::TKind::HistoryBack);
    ASSERT_EQ(back.size(), 1u) << "the first write that worked again, and only it";
    EXPECT_NE(back[0].Reason.find("4 sightings"), std::string::npos) << back[0].Reason;
    for (const int host : {5, 6, 7, 8, 9})
        EXPECT_EQ(Recorded(host), std::vector{Mac(host)}) << "10.77.0." << host;

    std::filesystem::remove_all(PathOf("history")); // fails again: said again
    WriteFile("history", "not a folder");
    Wire->Hear(Senders({{10, "10.77.0.10"}}));
    ASSERT_TRUE(Settles(6));
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::History).size(), 3u);
}

// Regression: beyond the bound the newest sightings were dropped; the oldest give way.
TEST_F(WatchSessionTest, HistoryThatKeepsFailingLetsTheOldestSightingsGo) {
    StartWithBrokenHistory();
    // .7 first, then .5 changing hands 4096 times, then .9: two sightings more than are held.
    std::vector<TFrame> frames = Senders({{7, "10.77.0.7"}});
    for (int i = 0; i < 4096; ++i)
        frames.push_back(Reply(Mac(i % 2 ? 0x55 : 5), "10.77.0.5"));
    frames.push_back(Reply(Mac(9), "10.77.0.9"));
    Wire->Hear(frames);
    ASSERT_TRUE(Settles(4098));
    EXPECT_EQ(Watch->Unrecorded(), 4096u);

    Mend();
    Wire->Hear(Senders({{11, "10.77.0.11"}}));
    ASSERT_TRUE(Settles(4099));
    EXPECT_EQ(Watch->Unrecorded(), 0u);
    EXPECT_EQ(Recorded(7), std::vector<TMacAddress>{}) << "the oldest sighting was kept";
    EXPECT_EQ(Recorded(5), (std::vector{Mac(5), Mac(0x55)}));
    EXPECT_EQ(Recorded(9), std::vector{Mac(9)});
    EXPECT_EQ(Recorded(11), std::vector{Mac(11)});
}

// One writer at a time: what is seen while the history is busy goes with the next write.
TEST_F(WatchSessionTest, SightingsDuringAWriteGoWithTheNext) {
    StartWithBrokenHistory();
    Mend();
    TSqliteDb other;
    std::string error;
    ASSERT_EQ(other.Open(HistoryPath(), error), SQLITE_OK) << error;
    auto busy = std::make_unique<TSqliteTransaction>(other);
    ASSERT_TRUE(busy->Begin(error)) << error;

    Wire->Hear(Senders({{5, "10.77.0.5"}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Events.size() == 1; }));
    Wire->Hear(Senders({{6, "10.77.0.6"}, {7, "10.77.0.7"}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Events.size() == 3; }));
    EXPECT_TRUE(Watch->Recording());
    EXPECT_EQ(Watch->Unrecorded(), 2u) << "held while the first write waits for the lock";

    ASSERT_TRUE(busy->Commit(error)) << error;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Watch->Unrecorded() == 0 && !Watch->Recording(); }));
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::History).size(), 1u) << "a write failed";
    for (const int host : {5, 6, 7})
        EXPECT_EQ(Recorded(host), std::vector{Mac(host)}) << "10.77.0." << host;
}

// The inbox takes a bounded number of senders while the UI thread is away; what comes beyond
// is dropped and said once, and the inbox takes senders again once emptied.
TEST_F(WatchSessionTest, FullInboxDropsWhatComesAndSaysSoOnce) {
    Start("");
    // Not one message is delivered until the listener has handed over every frame.
    std::vector<TFrame> frames(TWatchInbox::MaxPending, Reply(Mac(5), "10.77.0.5"));
    frames.push_back(Reply(Mac(6), "10.77.0.6"));
    Wire->Hear(frames);
    ASSERT_TRUE(WaitUntil([&] { return Wire->Drained(); }));
    // The listener hands a batch over after reading the wire empty: once it has read this
    // frame too, the batch before is in the inbox.
    Wire->Hear(Senders({{5, "10.77.0.5"}}));
    ASSERT_TRUE(WaitUntil([&] { return Wire->Drained(); }));

    ASSERT_TRUE(
        ProcessEventsUntil([&] { return !View.NoticesOf(TWatchNotice::TKind::Dropping).empty(); }));
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::Dropping).front().Reason,
              "more ARP packets than can be taken in; the excess is dropped");
    ASSERT_EQ(View.Events.size(), 1u);
    EXPECT_TRUE(View.HasEventOf("10.77.0.5"));

    Wire->Hear(Senders({{7, "10.77.0.7"}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Events.size() == 2; }));
    EXPECT_TRUE(View.HasEventOf("10.77.0.7"));
    EXPECT_FALSE(View.HasEventOf("10.77.0.6")) << "heard while the inbox was full";
    EXPECT_EQ(View.NoticesOf(TWatchNotice::TKind::Dropping).size(), 1u);
}

// What DHCP clients broadcast while the watch listens marks their addresses leased.
TEST_F(WatchSessionTest, ARequestHeardWhileListeningIsALease) {
    auto link = std::make_unique<TFakeDhcpLink>();
    link->Push(
        {DhcpTestBytes::ClientBroadcast(3, Mac(9), {10, 77, 0, 9}, "printer"), {Mac(9), false}});
    ListenDhcp = [&link](const std::string& interface) -> TResult<TDhcpLinkStart> {
        EXPECT_EQ(interface, "eth0");
        return TFakeDhcpLink::HandOver(link);
    };
    Start("");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return Watch->DhcpWire().StateOf(Ip("10.77.0.9")).State != TDhcpState::None; }));
    const auto state = Watch->DhcpWire().StateOf(Ip("10.77.0.9"));
    EXPECT_EQ(state.State, TDhcpState::Leased);
    EXPECT_EQ(state.Mac, Mac(9));
    EXPECT_EQ(state.Name, "printer");
    EXPECT_EQ(Watch->DhcpWire().StateOf(Ip("10.77.0.10")).State, TDhcpState::None);
}

} // namespace
