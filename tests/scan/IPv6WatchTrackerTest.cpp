/*
 * Checks which events a watch raises as IPv6 sightings come in. Know loads a silent baseline of
 * MAC and address pairs; Heard then returns events for what departs from it and remembers the
 * sighting, so a repeat returns none. The events are also formatted, which ties the tracker's
 * fields to the text a reader gets.
 */
#include "scan/IPv6WatchTracker.h"
#include "scan/WatchReport.h"

#include <gtest/gtest.h>

namespace {

constexpr TMacAddress Phone{0x02, 0, 0, 0, 0, 5};
constexpr TMacAddress Spoof{0x02, 0, 0, 0, 0, 6};

// value() throws on text that does not parse, so a mistyped address fails the test instead of
// passing as a sighting.
TIPv6Sighting Heard(const TMacAddress& mac, const char* address) {
    return {mac, ParseIPv6(address).value()};
}

// These seconds since the epoch are 2026-01-01T00:00:00Z, the time expected in the formatted line
// below.
const std::chrono::system_clock::time_point At{std::chrono::seconds(1767225600)};

TEST(IPv6WatchTracker, ANewAddressOfAKnownMacIsNewAndKnown) {
    TIPv6WatchTracker tracker;
    tracker.Know({Heard(Phone, "fe80::5"), Heard(Phone, "fd77::5")});
    EXPECT_TRUE(tracker.Heard(Heard(Phone, "fd77::5"), At).empty());
    const auto events = tracker.Heard(Heard(Phone, "fd77::a:1"), At);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, TWatchEventKind::New);
    // Known speaks of the MAC, not of the address: the phone was in the baseline, its new address
    // was not.
    EXPECT_TRUE(events[0].Known);
    EXPECT_EQ(FormatWatchEvent(events[0], TWatchFormat::Tsv),
              "2026-01-01T00:00:00Z\tnew\tfd77::a:1\t02:00:00:00:00:05\t\t\tknown\n");
    EXPECT_TRUE(tracker.Heard(Heard(Phone, "fd77::a:1"), At).empty()) << "told once";
}

TEST(IPv6WatchTracker, ASecondMacForAnAddressIsAConflictToldOnce) {
    TIPv6WatchTracker tracker;
    tracker.Know({Heard(Phone, "fd77::5")});
    const auto events = tracker.Heard(Heard(Spoof, "fd77::5"), At);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, TWatchEventKind::Conflict);
    EXPECT_EQ(events[0].PreviousMac, Phone);
    EXPECT_FALSE(events[0].Known);
    EXPECT_NE(FormatWatchEvent(events[0], TWatchFormat::Json)
                  .find("\"event\":\"conflict\",\"address\":\"fd77::5\",\"mac\":"
                        "\"02:00:00:00:00:06\",\"previous_mac\":\"02:00:00:00:00:05\""),
              std::string::npos);
    // Once the conflict is told, both claimants stay quiet, so two devices answering in turn do
    // not raise an event each time.
    EXPECT_TRUE(tracker.Heard(Heard(Spoof, "fd77::5"), At).empty());
    EXPECT_TRUE(tracker.Heard(Heard(Phone, "fd77::5"), At).empty());
}

} // namespace
