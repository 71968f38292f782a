/*
 * Checks the name and value pairs that a watch event becomes for the system journal.
 * WatchJournalFields returns them in a fixed order, which the first test compares as a whole; the
 * later tests rely on it and pick fields by index: 0 is the message, 2 the priority and 6 the
 * address. The message ids are checked separately, for every kind of event.
 */
#include "scan/events/WatchJournal.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using TFields = std::vector<std::pair<std::string, std::string>>;

TEST(WatchJournal, FieldsOfAChange) {
    const TWatchEvent event{.Kind = TWatchEventKind::Changed,
                            .Address = 0x0a4d0007,
                            .Mac = {0x00, 0x22, 0x72, 0x01, 0x02, 0x03},
                            .PreviousMac = TMacAddress{0x02, 0x6c, 0x76, 0x00, 0x00, 0x07},
                            .Vendor = "Fuel\nCorp."};
    // The line break in the vendor is written as \x0A in MESSAGE, which keeps it on one line,
    // while LUMVEX_VENDOR carries the raw text.
    EXPECT_EQ(WatchJournalFields(event, "10.77.0.0/24"),
              (TFields{{"MESSAGE", "LUMVEX_WATCH event=changed address=10.77.0.7 "
                                   "mac=00:22:72:01:02:03 previous=02:6c:76:00:00:07 known=no "
                                   "vendor=Fuel\\x0ACorp."},
                       {"MESSAGE_ID", "bb938b6523694c389480727e322090ec"},
                       {"PRIORITY", "5"},
                       {"SYSLOG_IDENTIFIER", "lumvex-scan"},
                       {"LUMVEX_EVENT", "changed"},
                       {"LUMVEX_NETWORK", "10.77.0.0/24"},
                       {"LUMVEX_ADDRESS", "10.77.0.7"},
                       {"LUMVEX_MAC", "00:22:72:01:02:03"},
                       {"LUMVEX_VENDOR", "Fuel\nCorp."},
                       {"LUMVEX_PREVIOUS_MAC", "02:6c:76:00:00:07"}}));
}

// An IPv6 address heard by the watch once went to the journal as 0.0.0.0.
TEST(WatchJournal, AnIPv6EventNamesItsIPv6Address) {
    const TWatchEvent event{.Kind = TWatchEventKind::New,
                            .Address6 = ParseIPv6("fd77::7"),
                            .Mac = {0x02, 0x6c, 0x76, 0x00, 0x00, 0x07}};
    const auto fields = WatchJournalFields(event, "10.77.0.0/24");
    EXPECT_EQ(fields[6], (std::pair<std::string, std::string>{"LUMVEX_ADDRESS", "fd77::7"}));
    // The space after the address makes sure that it ends there; without it fd77::70 would match
    // too.
    EXPECT_NE(fields[0].second.find("address=fd77::7 "), std::string::npos) << fields[0].second;
}

// 128 bits are 32 hexadecimal digits, and only lowercase ones are accepted. The set drops
// duplicates, so its size equals the number of kinds only when no two share an id.
TEST(WatchJournal, EachKindHasAnIdOfItsOwnOf128Bits) {
    std::set<std::string_view> ids;
    for (const TWatchEventKind kind : WatchEventKinds) {
        const std::string_view id = WatchMessageId(kind);
        EXPECT_EQ(id.size(), 32u) << WatchEventName(kind);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string_view::npos);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(WatchEventKinds));
}

struct TPriorityCase {
    TWatchEventKind Kind;
    const char* Priority; // syslog's: 4 warning, 5 notice, 6 info
};

TEST(WatchJournal, PriorityAsTheSystemLogGradesIt) {
    // Changed has no row here; its priority of 5 is checked in FieldsOfAChange.
    const TPriorityCase cases[] = {
        {TWatchEventKind::New, "5"},     {TWatchEventKind::Conflict, "4"},
        {TWatchEventKind::Offline, "4"}, {TWatchEventKind::Online, "5"},
        {TWatchEventKind::Gone, "6"},    {TWatchEventKind::Test, "6"}};
    for (const auto& row : cases) {
        // Only the kind is set, so the priority has to follow from it alone.
        const auto fields = WatchJournalFields({.Kind = row.Kind}, "10.77.0.0/24");
        EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"PRIORITY", row.Priority}))
            << WatchEventName(row.Kind);
    }
}

} // namespace
