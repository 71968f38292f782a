#include "scan/WatchTracker.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// 10.77.0.0/24; MAC "A" is 02:00:00:00:00:0a and so on; "*" the broadcast, "0" all zero and
// "~" a multicast address.
constexpr std::uint32_t Network = 0x0a4d0000;

TMacAddress Mac(char letter) {
    switch (letter) {
    case '*':
        return {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    case '0':
        return {0, 0, 0, 0, 0, 0};
    case '~':
        return {0x01, 0x00, 0x5e, 0x00, 0x00, 0x01};
    default:
        return {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(letter - 'A' + 0x0a)};
    }
}

// Undoes Mac by reading just the last byte, so it gives a sensible letter only for MACs that Mac
// made.
char Letter(const TMacAddress& mac) {
    return static_cast<char>(mac[5] - 0x0a + 'A');
}

// "5=A" or "9=AB": host 5 with MAC A, host 9 with A and B.
TWatchHost Host(const std::string& text) {
    const auto equals = text.find('=');
    TWatchHost host{Network + static_cast<std::uint32_t>(std::stoul(text.substr(0, equals))), {}};
    for (const char letter : text.substr(equals + 1))
        host.Macs.push_back(Mac(letter));
    return host;
}

std::vector<TWatchHost> Hosts(const std::string& list) {
    std::vector<TWatchHost> hosts;
    std::istringstream words(list);
    // An empty list gives no hosts, which is how a bare "rescan" says that nobody answered.
    for (std::string word; words >> word;)
        hosts.push_back(Host(word));
    return hosts;
}

// "changed 5 B A known": kind, host, MAC, previous MAC (- for none), whether known.
std::string Text(const TWatchEvent& event) {
    std::string text = std::string(WatchEventName(event.Kind)) + " " +
                       std::to_string(event.Address - Network) + " " + Letter(event.Mac) + " ";
    text += event.PreviousMac ? Letter(*event.PreviousMac) : '-';
    return text + (event.Known ? " known" : " unknown");
}

// The returned function reads Now through this object, so moving the clock reaches the tracker at
// once. The clock must outlive the tracker and stay in place, hence it is declared first in each
// test.
struct TClock {
    TWatchInstant Now{std::chrono::steady_clock::time_point{} + 1h,
                      std::chrono::system_clock::time_point{} + 1h};
    TWatchClock Get() {
        return [this] { return Now; };
    }
};

struct TStep {
    // Counted from the start of the case, not from the step before.
    int AtMs; // since the start
    // "5=A" one sender heard; "rescan 5=A 7=B" a rescan's answers (nothing else in use);
    // "down", "up" the link.
    std::string What;
};

struct TWatchCase {
    const char* Name;
    std::string Start;
    std::vector<TStep> Steps;
    std::vector<std::string> Events;
};

class WatchRules : public testing::TestWithParam<TWatchCase> {};

TEST_P(WatchRules, EventsOfASequence) {
    const TWatchCase& c = GetParam();
    TClock clock;
    const auto start = clock.Now;
    // No vendor lookup is given, and the tracker has to work without one.
    TWatchTracker tracker(*TScanTarget::Of(Network, 24), nullptr, clock.Get());
    tracker.Start(Hosts(c.Start));
    std::vector<std::string> events;
    for (const TStep& step : c.Steps) {
        // Both clocks move together, before the step is fed in, so the tracker sees the step's own
        // time.
        clock.Now = {start.Steady + std::chrono::milliseconds(step.AtMs),
                     start.Wall + std::chrono::milliseconds(step.AtMs)};
        const bool rescan = step.What.starts_with("rescan");
        std::vector<TWatchEvent> got;
        if (step.What == "down") {
            tracker.LinkDown();
        } else if (step.What == "up") {
            tracker.LinkUp();
        } else if (rescan) {
            // Cutting off the six letters of "rescan" leaves a leading space, which Hosts skips.
            got = tracker.Rescanned(Hosts(step.What.substr(6)));
        } else {
            const TWatchHost host = Host(step.What);
            // A single sighting has one sender, so just the first MAC counts and the step must
            // name at least one.
            got = tracker.Heard(host.Address, host.Macs.front());
        }
        for (const TWatchEvent& event : got) {
            EXPECT_EQ(event.Time, clock.Now.Wall) << step.What;
            events.push_back(Text(event));
        }
    }
    // The whole list is compared, so a step that should stay quiet fails the case if it says
    // anything.
    EXPECT_EQ(events, c.Events);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WatchRules,
    testing::Values(
        TWatchCase{"same_mac_again_is_quiet", "5=A", {{1000, "5=A"}, {60000, "5=A"}}, {}},
        TWatchCase{"free_address_taken_is_new",
                   "5=A",
                   {{1000, "7=B"}, {2000, "7=B"}},
                   {"new 7 B - unknown"}},
        TWatchCase{"known_mac_on_a_free_address", "5=A", {{9000, "7=A"}}, {"new 7 A - known"}},
        TWatchCase{"other_mac_after_silence_is_changed",
                   "5=A",
                   {{4500, "5=B"}},
                   {"changed 5 B A unknown"}},
        TWatchCase{
            "other_mac_at_once_is_conflict", "5=A", {{1000, "5=B"}}, {"conflict 5 B A unknown"}},
        TWatchCase{"conflict_said_once_while_contested",
                   "5=A",
                   {{1000, "5=B"}, {1500, "5=A"}, {2000, "5=B"}, {2500, "5=C"}, {3000, "5=A"}},
                   {"conflict 5 B A unknown"}},
        TWatchCase{"conflict_again_after_a_quiet_window",
                   "5=A",
                   {{1000, "5=B"}, {3000, "5=A"}, {8000, "5=A"}, {8500, "5=B"}},
                   {"conflict 5 B A unknown", "conflict 5 B A unknown"}},
        TWatchCase{"back_and_forth_is_flip_flop",
                   "5=A",
                   {{5000, "5=B"}, {10000, "5=A"}, {15000, "5=B"}},
                   {"changed 5 B A unknown", "flip-flop 5 A B known", "flip-flop 5 B A unknown"}},
        TWatchCase{"a_third_mac_is_a_change_not_a_flip_flop",
                   "5=A",
                   {{5000, "5=B"}, {10000, "5=C"}},
                   {"changed 5 B A unknown", "changed 5 C B unknown"}},
        TWatchCase{"conflict_of_the_scan_is_not_said_again", "9=AB", {{1000, "9=B"}}, {}},
        TWatchCase{"claimant_of_the_scan_later_is_flip_flop",
                   "9=AB",
                   {{5000, "9=B"}, {5500, "9=A"}},
                   {"flip-flop 9 B A known", "conflict 9 A B known"}},
        TWatchCase{"rival_left_alone_takes_over",
                   "5=A",
                   {{1000, "5=B"}, {6000, "5=B"}},
                   {"conflict 5 B A unknown", "changed 5 B A unknown"}},
        TWatchCase{"time_without_a_link_is_no_silence",
                   "5=A",
                   {{1000, "5=B"}, {3000, "5=A"}, {3500, "down"}, {9500, "up"}, {10000, "5=B"}},
                   {"conflict 5 B A unknown"}},
        TWatchCase{"silence_after_the_link_is_back_counts",
                   "5=A",
                   {{1000, "down"}, {2000, "up"}, {8000, "5=B"}},
                   {"changed 5 B A unknown"}},
        TWatchCase{"outside_the_network_says_nothing",
                   "5=A",
                   {{1000, "256=B"}, {1000, "0=B"}, {1000, "255=B"}, {1000, "4294967295=B"}},
                   {}},
        TWatchCase{"no_device_mac_says_nothing",
                   "5=A",
                   {{1000, "7=*"}, {1000, "7=0"}, {1000, "7=~"}, {1000, "5=~"}, {6000, "5=*"}},
                   {}},
        TWatchCase{"no_device_mac_in_a_scan_is_no_answer",
                   "5=A 6=*",
                   {{30000, "rescan 5=~ 7=0"}, {31000, "6=B"}},
                   {"gone 5 A - known", "new 6 B - unknown"}},
        TWatchCase{
            "silent_at_a_rescan_is_gone", "5=A 7=B", {{30000, "rescan 5=A"}}, {"gone 7 B - known"}},
        TWatchCase{"rescan_finds_new_and_changed",
                   "5=A",
                   {{30000, "rescan 5=C 8=D"}},
                   {"changed 5 C A unknown", "new 8 D - unknown"}},
        TWatchCase{"gone_then_heard_is_new_again",
                   "5=A",
                   {{30000, "rescan"}, {31000, "5=A"}, {60000, "rescan 5=A"}},
                   {"gone 5 A - known", "new 5 A - known"}}),
    RowName);

TEST(WatchTracker, EventsCarryTheVendor) {
    TClock clock;
    TWatchTracker tracker(
        *TScanTarget::Of(Network, 24),
        [](const TMacAddress& mac) -> std::optional<std::string> {
            if (mac == Mac('B'))
                return "Vendor B";
            return std::nullopt;
        },
        clock.Get());
    tracker.Start({});
    const auto b = tracker.Heard(Network + 5, Mac('B'));
    const auto c = tracker.Heard(Network + 6, Mac('C'));
    // Stops the test here if no event came, as the lines below index the first one.
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(b[0].Vendor.value_or("(none)"), "Vendor B");
    EXPECT_FALSE(c[0].Vendor);
}

TEST(WatchTracker, HistoryMacsAreKnown) {
    TClock clock;
    TWatchTracker tracker(*TScanTarget::Of(Network, 24), nullptr, clock.Get());
    tracker.Start({});
    // Makes B known without placing it at an address, so its first sighting is still new, but
    // known.
    tracker.AddKnown({Mac('B')});
    // at() throws when there is no event, which fails the test instead of reading past the end.
    EXPECT_EQ(Text(tracker.Heard(Network + 5, Mac('B')).at(0)), "new 5 B - known");
    EXPECT_EQ(Text(tracker.Heard(Network + 6, Mac('C')).at(0)), "new 6 C - unknown");
}

// A forged MAC of its own for each index: 02:66:NN:NN:NN:00.
TMacAddress Forged(std::size_t index) {
    return {0x02,
            0x66,
            static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(index),
            0};
}

// A tracker on the /24 whose clock the test moves, and what it says, with when.
struct TSim {
    TClock Clock;
    const TWatchInstant Begin = Clock.Now;
    TWatchTracker Tracker{*TScanTarget::Of(Network, 24), nullptr, Clock.Get()};
    std::vector<std::pair<int, std::string>> Said; // ms since the start, event
    std::vector<TWatchSummary> Summaries;

    void At(int ms) {
        Clock.Now = {Begin.Steady + std::chrono::milliseconds(ms),
                     Begin.Wall + std::chrono::milliseconds(ms)};
    }
    void Take(int ms, const std::vector<TWatchEvent>& events) {
        for (const TWatchEvent& event : events)
            Said.push_back({ms, Text(event)});
    }
    void Hear(int ms, int host, const TMacAddress& mac) {
        At(ms);
        Take(ms, Tracker.Heard(Network + static_cast<std::uint32_t>(host), mac));
    }
    // What the session's ticker does.
    void Tick(int ms) {
        At(ms);
        Take(ms, Tracker.Flush());
        if (auto summary = Tracker.TakeSummary())
            Summaries.push_back(*summary);
    }
    // When the event was said, or -1.
    int SaidAt(const std::string& event) const {
        for (const auto& [ms, text] : Said)
            if (text == event)
                return ms;
        return -1;
    }
    std::size_t MostInOneSecond() const {
        std::map<int, std::size_t> perSecond;
        std::size_t most = 0;
        for (const auto& [ms, text] : Said)
            most = std::max(most, ++perSecond[ms / 1000]);
        return most;
    }
};

// arp_flooder.py's flood: `macs` forged MACs in turn at `perMs` a millisecond, MAC i claiming
// host first + i % count; peers(ms) speaks for the real devices each millisecond, and the
// session's ticker runs every 100 ms.
void Flood(TSim& sim, int fromMs, int toMs, std::size_t macs, int perMs, int first, int count,
           const std::function<void(int)>& peers) {
    std::size_t sent = 0;
    for (int ms = fromMs; ms < toMs; ++ms) {
        for (int i = 0; i < perMs; ++i, ++sent)
            sim.Hear(ms, first + static_cast<int>(sent % macs % count), Forged(sent % macs));
        peers(ms);
        if (ms % 100 == 0)
            sim.Tick(ms);
    }
}

// The lab's flood, 20 000 MACs at 20 000 a second on hosts 20 to 240: a new device on a free
// address and a second MAC on a scanned address are said within a second, during the flood and
// after it, and the flood itself is summarised in few lines.
TEST(WatchFlood, RealDevicesAreSaidDuringAndAfterIt) {
    TSim sim;
    sim.Tracker.Start(Hosts("1=A 5=B"));
    // The scanned devices speak every second; each new one repeats every 200 ms, as devices
    // do while they come up.
    const auto peers = [&](int ms) {
        if (ms % 1000 == 0) {
            sim.Hear(ms, 1, Mac('A'));
            sim.Hear(ms, 5, Mac('B'));
        }
        if (ms >= 1500 && ms % 200 == 0) {
            sim.Hear(ms, 7, Mac('C'));
            sim.Hear(ms, 1, Mac('D'));
        }
        if (ms >= 8000 && ms % 200 == 0) {
            sim.Hear(ms, 8, Mac('E'));
            sim.Hear(ms, 5, Mac('F'));
        }
    };
    Flood(sim, 0, 5000, 20000, 20, 20, 221, peers);
    Flood(sim, 5000, 10000, 20000, 0, 20, 221, peers); // the flood is over
    for (const auto& [event, heard] :
         std::vector<std::pair<std::string, int>>{{"new 7 C - unknown", 1500},
                                                  {"conflict 1 D A unknown", 1500},
                                                  {"new 8 E - unknown", 8000},
                                                  {"conflict 5 F B unknown", 8000}}) {
        const int said = sim.SaidAt(event);
        EXPECT_GE(said, heard) << event;
        EXPECT_LT(said, heard + 1000) << event << " said at " << said << " ms";
    }
    EXPECT_LT(sim.MostInOneSecond(), 50u);
    EXPECT_LE(sim.Tracker.TrackedMacs(), WatchLimits::MaxUnconfirmedMacs);
    EXPECT_LE(sim.Tracker.TrackedAddresses(), 254u);
    ASSERT_FALSE(sim.Summaries.empty());
    std::size_t summarised = 0, macs = 0;
    for (const TWatchSummary& summary : sim.Summaries) {
        summarised += summary.Events;
        macs += summary.Macs;
        EXPECT_GE(summary.Period, WatchLimits::SummaryPeriod);
    }
    // Every forged address is new and contested once; about that many are summarised.
    EXPECT_GE(summarised, 300u);
    EXPECT_GE(macs, 20000u);
    EXPECT_FALSE(sim.Tracker.Waiting()) << "a summary or an event still held after the flood";
}

// One MAC announcing every address is one entry: four addresses taken, the rest summarised.
TEST(WatchFlood, OneMacOnManyAddressesIsOneEntry) {
    TSim sim;
    sim.Tracker.Start(Hosts("1=A"));
    for (int host = 2; host <= 254; ++host)
        sim.Hear(host * 10, host, Mac('X'));
    EXPECT_EQ(sim.Tracker.TrackedMacs(), 1u);
    EXPECT_EQ(sim.Tracker.TrackedAddresses(), 1 + WatchLimits::MaxAddressesPerMac);
    EXPECT_EQ(sim.Said.size(), WatchLimits::MaxAddressesPerMac);
    sim.Tick(10000);
    ASSERT_EQ(sim.Summaries.size(), 1u);
    EXPECT_EQ(sim.Summaries[0].Events, 253 - WatchLimits::MaxAddressesPerMac);
    // Its claim on a scanned address is still a conflict.
    sim.Hear(10000, 1, Mac('A'));
    sim.Hear(10000, 1, Mac('X'));
    EXPECT_EQ(sim.SaidAt("conflict 1 X A unknown"), 10000);
}

// What the history or the scan confirmed is said at once in a flood; what nobody confirmed
// waits to be told from the flood.
TEST(WatchFlood, ConfirmedIsSaidAtOnce) {
    TSim sim;
    sim.Tracker.Start(Hosts("1=A 5=B"));
    sim.Tracker.AddKnown({Mac('K')});
    const auto peers = [&](int ms) {
        if (ms == 500) {
            sim.Hear(ms, 9, Mac('K'));  // the history's MAC on a free address
            sim.Hear(ms, 5, Mac('F'));  // another MAC on a scanned address
            sim.Hear(ms, 10, Mac('U')); // nobody's
        }
    };
    Flood(sim, 0, 2000, 20000, 20, 20, 221, peers);
    EXPECT_EQ(sim.SaidAt("new 9 K - known"), 500);
    EXPECT_EQ(sim.SaidAt("conflict 5 F B unknown"), 500);
    const int unconfirmed = sim.SaidAt("new 10 U - unknown");
    EXPECT_GT(unconfirmed, 500);
    EXPECT_LT(unconfirmed, 1000);
}

// Unconfirmed MACs are forgotten least recently heard first: a MAC at its bound of addresses
// takes a fifth one only once forgotten, and hearing it again keeps it.
struct TForgetCase {
    const char* Name;
    bool HeardAgain; // while the others come
    bool FifthSaid;
};

class WatchForget : public testing::TestWithParam<TForgetCase> {};

TEST_P(WatchForget, LeastRecentlyHeardFirst) {
    TSim sim;
    sim.Tracker.Start({});
    for (int host = 1; host <= 4; ++host)
        sim.Hear(host, host, Mac('X'));
    // Slower than a flood: 4 096 others a hundred milliseconds apart, on one address each.
    int ms = 1000;
    for (std::size_t i = 0; i < WatchLimits::MaxUnconfirmedMacs; ++i, ms += 100) {
        sim.Hear(ms, 100, Forged(i));
        if (GetParam().HeardAgain && i % 1000 == 0)
            sim.Hear(ms, 1, Mac('X'));
    }
    EXPECT_EQ(sim.Tracker.TrackedMacs(), WatchLimits::MaxUnconfirmedMacs);
    sim.Said.clear();
    sim.Hear(ms, 6, Mac('X'));
    EXPECT_EQ(sim.SaidAt("new 6 X - unknown") == ms, GetParam().FifthSaid);
}

INSTANTIATE_TEST_SUITE_P(Table, WatchForget,
                         testing::Values(TForgetCase{"forgotten_when_not_heard", false, true},
                                         TForgetCase{"kept_when_heard_again", true, false}),
                         RowName);

} // namespace
