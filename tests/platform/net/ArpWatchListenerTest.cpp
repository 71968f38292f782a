// The neighbour notices' listener following its interface down and up and telling sightings
// from the kernel's own changes, from recorded rtnetlink messages.
#include "platform/net/ArpWatchListener.h"
#include "NeighbourReplay.h"
#include "tests/RowName.h"
#include "tests/TestWorkers.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using replay::Link;
using replay::TBytes;

constexpr int LinkIndex = 7;
const std::uint32_t Seen = inet_addr("10.77.0.5");
const std::uint32_t Sentinel = inet_addr("10.77.0.99");

TBytes Sighting(std::uint32_t address = Seen, int ifindex = LinkIndex) {
    return replay::Neighbour({.IfIndex = ifindex, .State = NUD_REACHABLE, .Address = address});
}
// A notice of Seen in state with the MAC that ends in macLast.
TBytes Notice(std::uint16_t state, std::uint8_t macLast = 0x05,
              unsigned short type = RTM_NEWNEIGH) {
    return replay::Neighbour({.Type = type, .State = state, .Address = Seen, .MacLast = macLast});
}

// One thing the socket hands over: a datagram, or notices lost while the interface's state
// (as read by name) is IndexNow.
struct TStep {
    TBytes Datagram;
    bool Lost = false;
    unsigned IndexNow = LinkIndex;
};
TStep Lost(unsigned indexNow) {
    return {{}, true, indexNow};
}

// The interface's state as the listener reads it by name, and how often it has been read, so
// that a row changes it only once the listener has read the state before.
class TInterfaceState {
public:
    unsigned Read() {
        std::lock_guard guard(FLock);
        ++FReads;
        FChanged.notify_all();
        return FIndex;
    }
    // Sets the state once the reads have reached reads; false when they did not in time.
    bool SetAfter(int reads, unsigned index) {
        std::unique_lock lock(FLock);
        if (!FChanged.wait_for(lock, 20s, [&] { return FReads >= reads; }))
            return false;
        FIndex = index;
        return true;
    }
    int Reads() {
        std::lock_guard guard(FLock);
        return FReads;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    unsigned FIndex = LinkIndex;
    int FReads = 0;
};

// The reports in order, as words: down, up, heard, sentinel (the sighting that ends a row),
// failed.
class TReports {
public:
    void Add(const TListenReport& report) {
        std::lock_guard guard(FLock);
        switch (report.Kind) {
        case TListenReport::TKind::LinkDown:
            FWords.push_back("down");
            break;
        case TListenReport::TKind::LinkUp:
            FWords.push_back("up");
            break;
        case TListenReport::TKind::Failed:
            FWords.push_back("failed");
            break;
        case TListenReport::TKind::Heard:
            for (const TArpHeard& heard : report.Heard)
                FWords.push_back(heard.Address == Sentinel ? "sentinel" : "heard");
            break;
        }
        FChanged.notify_all();
    }
    // The words up to the sentinel; empty when it did not come within the bound.
    std::string UntilSentinel() {
        std::unique_lock lock(FLock);
        if (!FChanged.wait_for(lock, 20s,
                               [&] { return !FWords.empty() && FWords.back() == "sentinel"; }))
            return {};
        std::string text;
        for (const std::string& word : FWords)
            text += (text.empty() ? "" : " ") + word;
        return text;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::string> FWords;
};

struct TLinkCase {
    const char* Name;
    std::vector<TStep> Steps;
    const char* Expected;
    std::uint16_t SeenInTable = 0; // Seen's state in the kernel's table (0: not there)
};

class NeighbourLink : public testing::TestWithParam<TLinkCase> {};

// Every row ends with eth0 running at index 7 and the sentinel's sighting, so that what the
// row did is all reported once the sentinel is.
TEST_P(NeighbourLink, SaysDownAndUpOnceEachAndHearsSightingsOnlyWhileUp) {
    auto socket = std::make_unique<replay::TSocket>();
    replay::TSocket& notices = *socket;
    auto state = std::make_shared<TInterfaceState>();
    auto reports = std::make_shared<TReports>();
    TTestWorkers workers;
    TListenOptions options;
    options.StartWorker = workers.Starter();
    options.Interface = "eth0";
    options.Source = TWatchSource::Neighbours;
    options.InterfaceIndex = [state](const std::string& name) {
        return name == "eth0" ? state->Read() : 0u;
    };
    options.OpenNeighbours = [&socket]() -> TResult<std::unique_ptr<INeighbourSocket>> {
        return std::unique_ptr<INeighbourSocket>(std::move(socket));
    };
    // The kernel's answer to the table's dump: Seen with its MAC.
    notices.OnQuery = [&notices](const replay::TQuery& query) {
        if (const std::uint16_t state = GetParam().SeenInTable)
            notices.Push(replay::Neighbour({.Seq = query.Seq, .State = state, .Address = Seen}));
    };
    auto listener = TArpWatchListener::Start(std::move(options),
                                             [reports](TListenReport r) { reports->Add(r); });
    ASSERT_TRUE(listener) << listener.Reason();

    // Read at the start and once more by the listener's thread once it has asked for the
    // table, then once per loss after asking again: each step waits for those reads, so that
    // the table's answers come where they would.
    int reads = 2;
    ASSERT_TRUE(state->SetAfter(reads, LinkIndex)) << state->Reads() << " reads";
    for (const TStep& step : GetParam().Steps) {
        if (step.Lost) {
            ASSERT_TRUE(state->SetAfter(reads, step.IndexNow)) << state->Reads() << " reads";
            notices.PushError(ENOBUFS);
            ASSERT_TRUE(state->SetAfter(++reads, step.IndexNow)) << state->Reads() << " reads";
        } else {
            notices.Push(step.Datagram);
        }
    }
    ASSERT_TRUE(state->SetAfter(reads, LinkIndex)) << state->Reads() << " reads";
    notices.Push(Link({}));
    notices.Push(Sighting(Sentinel));
    EXPECT_EQ(reports->UntilSentinel(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourLink,
    testing::Values(
        TLinkCase{"StaysUp", {{Link({})}, {Sighting()}}, "heard sentinel"},
        TLinkCase{"DownAndUp", {{Link({.Flags = 0})}, {Link({})}}, "down up sentinel"},
        TLinkCase{"RepeatedNoticesSaidOnce",
                  {{Link({.Flags = 0})}, {Link({.Flags = IFF_UP})}, {Link({})}, {Link({})}},
                  "down up sentinel"},
        TLinkCase{"UpWithoutCarrierStaysDown",
                  {{Link({.Flags = 0})}, {Link({.Flags = IFF_UP})}, {Sighting()}},
                  "down up sentinel"},
        TLinkCase{"SightingsWhileDownDropped",
                  {{Link({.Flags = 0})}, {Sighting()}, {Link({})}, {Sighting()}},
                  "down up heard sentinel"},
        TLinkCase{"OtherInterfaceIgnored",
                  {{Link({.IfIndex = 8, .Flags = 0, .Name = "eth1"})}, {Sighting()}},
                  "heard sentinel"},
        TLinkCase{"DeletedAndBackUnderANewIndex",
                  {{Link({.Type = RTM_DELLINK})},
                   {Link({.IfIndex = 9})},
                   {Sighting(Seen, 9)},
                   {Sighting(Seen, LinkIndex)}},
                  "down up heard sentinel"},
        TLinkCase{"LostNoticesReadTheStateAgain",
                  {Lost(0), {Sighting()}, Lost(LinkIndex), {Sighting()}},
                  "down up heard sentinel"},
        TLinkCase{
            "LostNoticesWhileUpSayNothing", {Lost(LinkIndex), {Sighting()}}, "heard sentinel"},
        TLinkCase{"AgedOrUsedWithTheSameMacNoSighting",
                  {{Sighting()}, {Notice(NUD_STALE)}, {Notice(NUD_DELAY)}, {Notice(NUD_PROBE)}},
                  "heard sentinel"},
        TLinkCase{"ConfirmedAgainIsASighting",
                  {{Sighting()}, {Notice(NUD_STALE)}, {Notice(NUD_REACHABLE)}},
                  "heard heard sentinel"},
        TLinkCase{"FirstNoticeStaleIsASighting", {{Notice(NUD_STALE)}}, "heard sentinel"},
        TLinkCase{"AnotherMacIsASighting",
                  {{Sighting()}, {Notice(NUD_STALE, 0x06)}, {Notice(NUD_STALE, 0x05)}},
                  "heard heard heard sentinel"},
        TLinkCase{"DeletedThenNoticedAgainIsASighting",
                  {{Sighting()}, {Notice(NUD_STALE, 0x05, RTM_DELNEIGH)}, {Notice(NUD_STALE)}},
                  "heard heard sentinel"},
        TLinkCase{"SearchedEntryAgingNoSighting",
                  {{Notice(NUD_STALE)}, {Notice(NUD_DELAY)}},
                  "sentinel",
                  NUD_REACHABLE},
        TLinkCase{"SearchedEntryUnderAnotherMacIsASighting",
                  {{Notice(NUD_STALE, 0x06)}},
                  "heard sentinel",
                  NUD_REACHABLE},
        TLinkCase{"TableReadAgainAfterLostNotices",
                  {{Notice(NUD_STALE, 0x06)}, Lost(LinkIndex), {Notice(NUD_STALE)}},
                  "heard sentinel",
                  NUD_REACHABLE},
        TLinkCase{
            "UnresolvedNoSighting", {{Notice(NUD_INCOMPLETE)}, {Notice(NUD_FAILED)}}, "sentinel"}),
    RowName);

} // namespace
