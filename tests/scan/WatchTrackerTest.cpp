/*
 * Feeds a watch tracker with timed sightings and checks which events it reports. Most rules sit in
 * a table written in a small text notation: Host and Hosts turn words into addresses and MACs, and
 * Text turns events back into words to compare. Time comes from a clock that the test moves by
 * hand, so minutes of silence cost no waiting. A tracker is first started with the hosts already
 * in use, and later sightings are judged against them. Separate tests cover vendors, MACs known
 * from history and the bound on memory.
 */
#include "scan/WatchTracker.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;

// 10.77.0.0/24; MAC "A" is 02:00:00:00:00:0a and so on.
constexpr std::uint32_t Network = 0x0a4d0000;

TMacAddress Mac(char letter) {
    return {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(letter - 'A' + 0x0a)};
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

// Silence of the present owner decides between the kinds: B on A's address after 1 s is a
// conflict, after 4.5 s a change. Going back to an earlier MAC is a flip-flop, a third one a
// change. Time without a link is not silence: A heard at 3000, link down from 3500 to 9500 and B
// at 10000 make 1 s, not 7. Known means in use at the start or from history, so B stays unknown
// even on its second turn. Offsets 0 and 255 are the network and broadcast addresses and give no
// events.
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

// A flood of forged senders: the tracked MACs stop at the bound, the rest is dropped and said
// once, and what was tracked before goes on as before.
TEST(WatchTracker, ForgedFloodStopsAtTheBound) {
    TClock clock;
    // A /16, so that the flood can spread over more addresses than the bound as well.
    TWatchTracker tracker(*TScanTarget::Of(Network, 16), nullptr, clock.Get());
    tracker.Start(Hosts("5=A"));
    std::size_t events = 0;
    // Three times the bound, so at least two thirds of the senders have to be dropped.
    const std::size_t forged = 3 * WatchLimits::MaxTracked;
    for (std::size_t i = 0; i < forged; ++i) {
        // The counter is spread over three bytes, so the forged MACs differ from one another, and
        // 0xee keeps them apart from those made by Mac.
        const TMacAddress mac{0x02,
                              0xee,
                              static_cast<std::uint8_t>(i >> 16),
                              static_cast<std::uint8_t>(i >> 8),
                              static_cast<std::uint8_t>(i),
                              1};
        // Starting at offset 256 leaves host 5 out of the flood. The highest offset is 256 + 19999
        // = 20255, well inside the /16, so senders are dropped for the bound and not for being
        // outside the network.
        events += tracker.Heard(Network + 256 + static_cast<std::uint32_t>(i % 20000), mac).size();
    }
    EXPECT_LE(tracker.TrackedMacs(), WatchLimits::MaxTracked);
    EXPECT_LE(tracker.TrackedAddresses(), WatchLimits::MaxTracked);
    EXPECT_GE(tracker.Dropped(), forged - WatchLimits::MaxTracked);
    // Events are bounded as well, so a flood cannot fill a log without end.
    EXPECT_LE(events, WatchLimits::MaxTracked);
    // Taking the notice clears it, so the second call has nothing to say.
    EXPECT_TRUE(tracker.TakeDroppingNotice());
    EXPECT_FALSE(tracker.TakeDroppingNotice());
    // A is still tracked after the flood: hearing it again is no event, and it also restarts its
    // silence.
    clock.Now.Steady += 10s;
    EXPECT_TRUE(tracker.Heard(Network + 5, Mac('A')).empty());
    // Another 10 s make A silent, so the next MAC is a change and not a conflict. The wall clock
    // stays put, which shows that silence is measured on the steady one.
    clock.Now.Steady += 10s;
    // The MAC that the loop built for i = 0, the first of the flood to arrive.
    const TMacAddress firstForged{0x02, 0xee, 0, 0, 0, 1};
    const auto taken = tracker.Heard(Network + 5, firstForged);
    ASSERT_EQ(taken.size(), 1u) << "a tracked address still changes hands after the flood";
    EXPECT_EQ(taken[0].Kind, TWatchEventKind::Changed);
}

} // namespace
