/*
 * Pins the exact text written for watch events as TSV, JSON and log messages, since a changed
 * separator, key or order would break whoever parses it. Two sample events feed most tests: one
 * with a previous MAC and a vendor that needs escaping, the other with neither. The remaining
 * tests cover format names and the summary line.
 */
#include "scan/WatchReport.h"

#include <gtest/gtest.h>

namespace {

// 2026-03-01T14:05:09Z.
constexpr std::chrono::seconds At{1772373909};

// The address is in host byte order, so 0x0a4d0007 prints as 10.77.0.7. The quotes and the tab in
// the vendor make each format show how it escapes them.
TWatchEvent Changed() {
    return {.Kind = TWatchEventKind::Changed,
            .Time = std::chrono::system_clock::time_point(At),
            .Address = 0x0a4d0007,
            .Mac = {0x00, 0x22, 0x72, 0x01, 0x02, 0x03},
            .PreviousMac = TMacAddress{0x02, 0x6c, 0x76, 0x00, 0x00, 0x07},
            .Vendor = "Fuel \"Device\"\tCorp.",
            .Known = false};
}

// Previous MAC, vendor and device stay unset, to show what each format does with a missing value.
TWatchEvent New() {
    return {.Kind = TWatchEventKind::New,
            .Time = std::chrono::system_clock::time_point(At),
            .Address = 0x0a4d000b,
            .Mac = {0x02, 0x6c, 0x76, 0x00, 0x00, 0x0b},
            .Known = true};
}

// A missing value keeps its tab, so columns do not shift: three tabs stand between New's MAC and
// its last column. The vendor's tab is written as the four characters \x09, since a raw one would
// start an eighth column; quotes stay as they are.
TEST(WatchReport, TsvHasSevenColumnsWithEmptyOnesWhereNothingApplies) {
    EXPECT_EQ(FormatWatchEvent(Changed(), TWatchFormat::Tsv),
              "2026-03-01T14:05:09Z\tchanged\t10.77.0.7\t00:22:72:01:02:03\t02:6c:76:00:00:07\t"
              "Fuel \"Device\"\\x09Corp.\tunknown\n");
    EXPECT_EQ(FormatWatchEvent(New(), TWatchFormat::Tsv),
              "2026-03-01T14:05:09Z\tnew\t10.77.0.11\t02:6c:76:00:00:0b\t\t\tknown\n");
}

TEST(WatchReport, JsonIsOneObjectPerLineWithNullsWhereNothingApplies) {
    EXPECT_EQ(FormatWatchEvent(Changed(), TWatchFormat::Json),
              "{\"time\":\"2026-03-01T14:05:09Z\",\"event\":\"changed\",\"address\":\"10.77.0.7\","
              "\"mac\":\"00:22:72:01:02:03\",\"previous_mac\":\"02:6c:76:00:00:07\","
              "\"vendor\":\"Fuel \\\"Device\\\"\\u0009Corp.\",\"known\":false}\n");
    EXPECT_EQ(FormatWatchEvent(New(), TWatchFormat::Json),
              "{\"time\":\"2026-03-01T14:05:09Z\",\"event\":\"new\",\"address\":\"10.77.0.11\","
              "\"mac\":\"02:6c:76:00:00:0b\",\"previous_mac\":null,\"vendor\":null,"
              "\"known\":true}\n");
}

// Unlike the other formats, the log message leaves out a missing field altogether. The vendor is
// unquoted and may hold spaces, so it has to come last to be read as the rest of the line.
TEST(WatchReport, LogMessageBeginsWithTheTagAndEndsWithTheVendor) {
    EXPECT_EQ(WatchLogMessage(Changed()),
              "LUMVEX_WATCH event=changed address=10.77.0.7 mac=00:22:72:01:02:03 "
              "previous=02:6c:76:00:00:07 known=no vendor=Fuel \"Device\"\\x09Corp.");
    EXPECT_EQ(WatchLogMessage(New()),
              "LUMVEX_WATCH event=new address=10.77.0.11 mac=02:6c:76:00:00:0b known=yes");
}

// The device key appears only for an event that has one; the JSON expected for New elsewhere has
// no such key, not even as null.
TEST(WatchReport, AListedDeviceIsNamedInJsonAndTheLog) {
    TWatchEvent offline = New();
    offline.Kind = TWatchEventKind::Offline;
    offline.Device = "Anna's \"phone\"";
    EXPECT_EQ(FormatWatchEvent(offline, TWatchFormat::Json),
              "{\"time\":\"2026-03-01T14:05:09Z\",\"event\":\"offline\",\"address\":"
              "\"10.77.0.11\",\"mac\":\"02:6c:76:00:00:0b\",\"previous_mac\":null,\"vendor\":null,"
              "\"known\":true,\"device\":\"Anna's \\\"phone\\\"\"}\n");
    EXPECT_EQ(WatchLogMessage(offline), "LUMVEX_WATCH event=offline address=10.77.0.11 "
                                        "mac=02:6c:76:00:00:0b known=yes device=Anna's \"phone\"");
}

// A watch of several networks: each event says whose it is, last, so that the fields before it
// stay where a watch of one network has them.
TEST(WatchReport, TheNetworkOfAWatchOfSeveralComesLast) {
    const std::string network = "10.77.0.0/24@eth1";
    EXPECT_EQ(FormatWatchEvent(New(), TWatchFormat::Tsv, network),
              "2026-03-01T14:05:09Z\tnew\t10.77.0.11\t02:6c:76:00:00:0b\t\t\tknown\t"
              "10.77.0.0/24@eth1\n");
    EXPECT_EQ(FormatWatchEvent(New(), TWatchFormat::Json, network),
              "{\"time\":\"2026-03-01T14:05:09Z\",\"event\":\"new\",\"address\":\"10.77.0.11\","
              "\"mac\":\"02:6c:76:00:00:0b\",\"previous_mac\":null,\"vendor\":null,"
              "\"known\":true,\"network\":\"10.77.0.0/24@eth1\"}\n");
    // In the log message the network follows the address instead, which leaves the free text of
    // the vendor at the end.
    EXPECT_EQ(WatchLogMessage(Changed(), network),
              "LUMVEX_WATCH event=changed address=10.77.0.7 network=10.77.0.0/24@eth1 "
              "mac=00:22:72:01:02:03 previous=02:6c:76:00:00:07 known=no vendor=Fuel "
              "\"Device\"\\x09Corp.");
}

// An unknown or empty name gives no value rather than a default format.
TEST(WatchReport, FormatsByName) {
    EXPECT_EQ(ParseWatchFormat("tsv"), TWatchFormat::Tsv);
    EXPECT_EQ(ParseWatchFormat("json"), TWatchFormat::Json);
    EXPECT_FALSE(ParseWatchFormat("csv"));
    EXPECT_FALSE(ParseWatchFormat(""));
}

// 5400 ms is reported as 5 s.
TEST(WatchReport, SummaryCountsInWholeSeconds) {
    const TWatchSummary summary{
        .Period = std::chrono::milliseconds(5400), .Events = 440, .Macs = 19873};
    EXPECT_EQ(WatchSummaryText(summary),
              "440 events of 19873 MACs heard for the first time in 5 s summarised (forged ARP?)");
}

} // namespace
