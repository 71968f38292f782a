/*
 * Checks how a fresh report is compared with the history of sightings to mark temporary IPv6
 * addresses, and how a report is turned back into sightings. MarkReplacedIPv6 changes the report
 * in place, so each case starts from a new PhoneNow. The marks are read in the order of the row's
 * addresses: link-local, stable, then the possibly temporary one.
 */
#include "scan/IPv6Memory.h"

#include <gtest/gtest.h>

namespace {

constexpr TMacAddress Phone{0x02, 0, 0, 0, 0, 5};
constexpr TMacAddress Other{0x02, 0, 0, 0, 0, 6};

// The phone now holds its stable fd77::5, the temporary fd77::a:2 and its link-local address.
TReport PhoneNow() {
    TReport report{"10.0.0.0/24", "", {}};
    TReportRow row{"10.0.0.5", "in-use", "02:00:00:00:00:05"};
    row.IPv6 = {
        {"fe80::5", "link-local"}, {"fd77::5", "unique-local"}, {"fd77::a:2", "unique-local"}};
    report.Rows.push_back(row);
    return report;
}

std::vector<bool> Temporary(const TReport& report) {
    std::vector<bool> marks;
    for (const TReportIPv6& item : report.Rows[0].IPv6)
        marks.push_back(item.Temporary);
    return marks;
}

TEST(MarkReplacedIPv6, TheSuccessorOfAVanishedAddressIsTemporary) {
    TReport report = PhoneNow();
    // fd77::a:1 was last heard at 800 and is not in the report, while fd77::a:2 is new to the
    // history, so it is the successor. fd77::5 was already known at 100. fe80::1 vanished too, but
    // that marks no link-local address.
    MarkReplacedIPv6(report,
                     {{Phone, "fe80::5", 100, 900},
                      {Phone, "fd77::5", 100, 900},
                      {Phone, "fd77::a:1", 200, 800},
                      {Phone, "fe80::1", 50, 60}},
                     1000);
    EXPECT_EQ(Temporary(report), (std::vector<bool>{false, false, true}));
}

TEST(MarkReplacedIPv6, NothingIsTemporaryWithoutAReplacedAddressOfItsPrefixAndMac) {
    const std::vector<std::vector<TSeenIPv6>> histories{
        {},
        // Another MAC's address vanished.
        {{Other, "fd77::a:1", 200, 800}},
        // The vanished address was of another prefix.
        {{Phone, "fd78::a:1", 200, 800}},
        // The older address is still heard: nothing was replaced.
        {{Phone, "fd77::5", 100, 900}, {Phone, "fd77::a:2", 200, 900}},
    };
    for (std::size_t i = 0; i < histories.size(); ++i) {
        TReport report = PhoneNow();
        // In the last history both addresses were heard until 900 and are still reported, so
        // neither has vanished.
        MarkReplacedIPv6(report, histories[i], 1000);
        EXPECT_EQ(Temporary(report), (std::vector<bool>{false, false, false})) << "history " << i;
    }
}

TEST(ReportedIPv6, ListsEveryRowsAddressesWithItsMac) {
    const auto heard = ReportedIPv6(PhoneNow());
    ASSERT_EQ(heard.size(), 3u);
    // The pairs keep the row's order, so index 1 is the second address of the phone.
    EXPECT_EQ(heard[1], (std::pair<TMacAddress, std::string>{Phone, "fd77::5"}));
}

} // namespace
