// The figures Prometheus reads: the addresses by state after a scan and after each event, the
// conflicts, the events by kind, in the text format's exact lines.
#include "scan/metrics/ScanMetrics.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Label text shared by the expected lines. It has to name the same network as Target(), or no
// lookup that uses it would match.
constexpr const char* Network = "network=\"10.77.0.0/24\"";

TScanTarget Target() {
    return *ParseScanTarget("10.77.0.0/24", TAddressSpelling::DottedDecimal);
}

// The main MAC ends in 01. An address counts as a conflict once others holds at least one further
// MAC, so the default argument gives a plain host in use.
THostOutcome Answered(std::vector<TMacAddress> others = {}) {
    THostOutcome host{.Settled = true};
    host.Probe.Outcome = TProbeOutcome::Answered;
    host.Probe.Mac = TMacAddress{2, 0, 0, 0, 0, 1};
    host.Probe.OtherMacs = std::move(others);
    return host;
}

// 10.77.0.1 and .2 in use (.2 by two MACs), .3 unprobed (its mechanism failed), the rest free.
std::vector<THostOutcome> ScanOfFour() {
    // Index i stands for 10.77.0.(i+1), so hosts[0] is .1. Entries left settled with the default
    // probe outcome count as free: 254 - 2 in use - 1 failed = 251.
    std::vector<THostOutcome> hosts(254, THostOutcome{.Settled = true});
    hosts[0] = Answered();
    hosts[1] = Answered({TMacAddress{2, 0, 0, 0, 0, 2}});
    // Settled stays true here, so it is the failed outcome alone that moves .3 from free to
    // unknown.
    hosts[2].Probe.Outcome = TProbeOutcome::Failed;
    return hosts;
}

// The MAC ends in 09, unlike the 01 and 02 in ScanOfFour(), so an event always brings a device the
// scan did not see.
TWatchEvent EventAt(TWatchEventKind kind, std::uint32_t address) {
    return {.Kind = kind, .Address = address, .Mac = TMacAddress{2, 0, 0, 0, 0, 9}};
}

// The newlines on both sides make the search match a whole line. Without the closing one, an
// expected value of 2 would also be found in a line ending in 251. Labels are compared as text, so
// their order matters too.
std::string Line(const std::string& name, const std::string& labels, const std::string& value) {
    return "\n" + name + "{" + labels + "} " + value + "\n";
}

std::string Addresses(const char* state, const char* count) {
    return Line("lumvex_addresses", std::string(Network) + ",state=\"" + state + "\"", count);
}

TEST(ScanMetrics, ScanCountsEveryAddressByState) {
    TScanMetrics metrics(Target(), "1.2.3");
    // Prometheus durations are in seconds, so 540 ms has to come out as 0.54.
    metrics.Scanned(ScanOfFour(), std::chrono::milliseconds(540),
                    std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    const std::string text = metrics.Text();
    EXPECT_NE(text.find(Addresses("in_use", "2")), std::string::npos) << text;
    EXPECT_NE(text.find(Addresses("free", "251")), std::string::npos) << text;
    EXPECT_NE(text.find(Addresses("unknown", "1")), std::string::npos) << text;
    EXPECT_NE(text.find(Line("lumvex_conflicts", Network, "1")), std::string::npos) << text;
    EXPECT_NE(text.find(Line("lumvex_scan_duration_seconds", Network, "0.54")), std::string::npos);
    EXPECT_NE(text.find(Line("lumvex_last_scan_timestamp_seconds", Network, "1700000000")),
              std::string::npos);
    EXPECT_NE(text.find("\nlumvex_build_info{version=\"1.2.3\"} 1\n"), std::string::npos);
    // The counter's type is declared even though no event has happened yet.
    EXPECT_NE(text.find("# TYPE lumvex_watch_events_total counter\n"), std::string::npos);
}

TEST(ScanMetrics, BeforeAnyScanEveryAddressIsUnknown) {
    const std::string text = TScanMetrics(Target(), "1").Text();
    EXPECT_NE(text.find(Addresses("unknown", "254")), std::string::npos) << text;
    // A state with no addresses is still written, as 0, rather than left out.
    EXPECT_NE(text.find(Addresses("in_use", "0")), std::string::npos) << text;
}

// InUse, Free and Conflicts are the totals expected after the event, not the change it makes. They
// are strings because they are compared with the exported text.
struct TEventCase {
    const char* Name;
    TWatchEventKind Kind;
    std::uint32_t Address;
    const char* InUse;
    const char* Free;
    const char* Conflicts;
    const char* EventLabel;
};

class ScanMetricsEvent : public testing::TestWithParam<TEventCase> {};

// Each event moves its address at once, without waiting for a scan, and is counted by kind.
TEST_P(ScanMetricsEvent, MovesItsAddressAtOnce) {
    const TEventCase& row = GetParam();
    TScanMetrics metrics(Target(), "1");
    // Every row starts from 2 in use, 251 free, 1 unknown and 1 conflict. Duration and time are
    // left empty because this test does not check them.
    metrics.Scanned(ScanOfFour(), {}, {});
    metrics.Event(EventAt(row.Kind, row.Address));
    const std::string text = metrics.Text();
    EXPECT_NE(text.find(Addresses("in_use", row.InUse)), std::string::npos) << text;
    EXPECT_NE(text.find(Addresses("free", row.Free)), std::string::npos) << text;
    EXPECT_NE(text.find(Line("lumvex_conflicts", Network, row.Conflicts)), std::string::npos)
        << text;
    // The value is 1 because each row builds its own metrics and sends a single event. The event
    // label comes before the network here, whereas the state label comes after it.
    EXPECT_NE(text.find(Line("lumvex_watch_events_total",
                             std::string("event=\"") + row.EventLabel + "\"," + Network, "1")),
              std::string::npos)
        << text;
}

// Host must stay below 256, since larger values would change the network part of the address.
constexpr std::uint32_t At(std::uint32_t host) {
    return 0x0A4D0000u | host; // 10.77.0.host
}

INSTANTIATE_TEST_SUITE_P(
    Events, ScanMetricsEvent,
    testing::Values(
        TEventCase{"NewDeviceOnAFreeAddress", TWatchEventKind::New, At(7), "3", "250", "1", "new"},
        TEventCase{"NewOnAnUnknownAddress", TWatchEventKind::New, At(3), "3", "251", "1", "new"},
        TEventCase{"ChangedStaysInUse", TWatchEventKind::Changed, At(1), "2", "251", "1",
                   "changed"},
        TEventCase{"FlipFlopLabelledSnakeCase", TWatchEventKind::FlipFlop, At(1), "2", "251", "1",
                   "flip_flop"},
        TEventCase{"ConflictOnAnotherAddress", TWatchEventKind::Conflict, At(1), "2", "251", "2",
                   "conflict"},
        TEventCase{"GoneFreesItAndItsConflict", TWatchEventKind::Gone, At(2), "1", "252", "0",
                   "gone"},
        TEventCase{"OnlineIsInUse", TWatchEventKind::Online, At(7), "3", "250", "1", "online"},
        TEventCase{"OfflineLeavesItToTheScan", TWatchEventKind::Offline, At(1), "2", "251", "1",
                   "offline"},
        TEventCase{"TestMovesNothing", TWatchEventKind::Test, At(7), "2", "251", "1", "test"},
        TEventCase{"OutsideTheNetworkOnlyCounted", TWatchEventKind::New, 0x0A4D0100u, "2", "251",
                   "1", "new"}),
    RowName);

TEST(ScanMetrics, DevicesOfTheWatchListOnlyAndTheirMacAsItChanges) {
    TScanMetrics metrics(Target(), "1");
    // The bare prefix covers both device metrics, so neither may appear before Devices() is
    // called.
    EXPECT_EQ(metrics.Text().find("lumvex_device"), std::string::npos) << "without a watch list";
    // The phone is listed by MAC and the printer by address only, so the printer's MAC is unknown
    // until something is sighted at .12.
    TDeviceWatch watch({{.Mac = TMacAddress{2, 0, 0, 0, 0, 0x0b}, .Name = "phone"},
                        {.Address = At(12), .Name = "printer \"2\""}});
    const TWatchInstant start{
        std::chrono::steady_clock::time_point(),
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000))};
    // Only .11 is present at the start, with the phone's MAC. That makes the phone up and leaves
    // the printer down.
    watch.Start({{At(11), {TMacAddress{2, 0, 0, 0, 0, 0x0b}}}}, start);
    metrics.Devices(watch.Devices());
    std::string text = metrics.Text();
    const std::string phone = std::string(Network) + ",mac=\"02:00:00:00:00:0b\",name=\"phone\"";
    EXPECT_NE(
        text.find(Line("lumvex_device_up",
                       "mac=\"02:00:00:00:00:0b\",name=\"phone\"," + std::string(Network), "1")),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(Line("lumvex_device_last_seen_timestamp_seconds",
                             "mac=\"02:00:00:00:00:0b\",name=\"phone\"," + std::string(Network),
                             "1700000000")),
              std::string::npos)
        << text;
    // A device whose MAC is not yet known keeps an empty mac label. Quotes inside a name must be
    // escaped with a backslash, as the text format requires.
    EXPECT_NE(text.find(Line("lumvex_device_up",
                             "mac=\"\",name=\"printer \\\"2\\\"\"," + std::string(Network), "0")),
              std::string::npos)
        << text;
    watch.Sighted(At(12), TMacAddress{2, 0, 0, 0, 0, 0x0c}, start);
    // Two MACs are sighted at .12 before the list is handed over again, and the later one, ending
    // in 0d, is the one exported.
    watch.Sighted(At(12), TMacAddress{2, 0, 0, 0, 0, 0x0d}, start);
    metrics.Devices(watch.Devices());
    text = metrics.Text();
    // The MAC is part of the series' labels, so the line with the old value has to disappear, or
    // the printer would be reported twice, once as down and once as up.
    EXPECT_EQ(text.find("mac=\"\""), std::string::npos) << text;
    EXPECT_EQ(text.find("02:00:00:00:00:0c"), std::string::npos) << text;
    EXPECT_NE(
        text.find(Line(
            "lumvex_device_up",
            "mac=\"02:00:00:00:00:0d\",name=\"printer \\\"2\\\"\"," + std::string(Network), "1")),
        std::string::npos)
        << text;
}

} // namespace
