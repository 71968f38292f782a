/*
 * Hands watch events straight to the window and checks what the cell, its marks, its tooltip and
 * the desktop notices show afterwards. Each test runs Scan() first, so that the cells hold a
 * search's results, then sends what Event() builds through Hear() and looks at the window at once.
 * Configure() puts a recorder in place of the desktop notifier, and the notices are read back from
 * Notices. The expected names, such as three.test for host 3, come from the fixture's search.
 */
#include "CheckIPsFixture.h"

#include "main_window/ResultCellPaint.h"
#include "tests/RowName.h"

#include <QString>

#include <cstdlib>
#include <ctime>

namespace {

// 192.0.2.0/24 as the fixture's stub search has it, in host byte order.
constexpr std::uint32_t Block = 0xc0000200;
// Differs from Before only in the last octet, 55 against 66, so a test can tell from the text
// which of the two a tooltip shows.
constexpr TMacAddress Heard{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr TMacAddress Before{0x02, 0x11, 0x22, 0x33, 0x44, 0x66};

// The address is the block plus the host number: 0xc0000200 + 50 is 192.0.2.50. Every kind but New
// carries Before as the previous MAC, since a new device has none.
TWatchEvent Event(TWatchEventKind kind, int hostNo, std::uint32_t block = Block) {
    return {.Kind = kind,
            .Time = std::chrono::system_clock::now(),
            .Address = block + static_cast<std::uint32_t>(hostNo),
            .Mac = Heard,
            .PreviousMac =
                kind == TWatchEventKind::New ? std::nullopt : std::optional<TMacAddress>(Before)};
}

// What listening between searches shows, heard events handed to the window as its watch
// session hands them.
class WatchWindowTest : public CheckIPsFixture {
protected:
    void Configure(TCheckIPsSystem& system) override {
        // Summary and body are joined into one string, so a test can look for an address without
        // knowing which of them holds it.
        system.Notify = [this](const QString& summary, const QString& body) {
            Notices.push_back(summary + "|" + body);
            return true;
        };
    }
    // Calls through the IWatchView interface. The tests check the window as soon as this returns,
    // so the event's effect has to be in place by then.
    void Hear(const TWatchEvent& event) { static_cast<IWatchView&>(*Window).WatchEvent(event); }

    std::vector<QString> Notices;
};

TEST_F(WatchWindowTest, NewDeviceTurnsItsFreeCellInUseWithItsMac) {
    Scan();
    // Makes sure that the search left the cell free; otherwise the text checked below would not
    // prove that the event changed it.
    ASSERT_EQ(Window->Cells().Text(50), "50");
    Hear(Event(TWatchEventKind::New, 50));
    EXPECT_EQ(Window->Cells().Text(50), "*50,02:11:22:33:44:55");
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_TRUE(Notices[0].contains("192.0.2.50")) << Notices[0].toStdString();
}

TEST_F(WatchWindowTest, ConflictGetsItsMarkAndItsLineInTheReport) {
    Scan();
    EXPECT_FALSE(Window->MarksOf(17).Conflict);
    Hear(Event(TWatchEventKind::Conflict, 17));
    EXPECT_TRUE(Window->MarksOf(17).Conflict);
    // The mark belongs to the one host of the event, not to the whole grid.
    EXPECT_FALSE(Window->MarksOf(3).Conflict);
    const QString hint = Window->CellHint(17);
    EXPECT_TRUE(hint.contains("02:11:22:33:44:55") && hint.contains("02:11:22:33:44:66"))
        << hint.toStdString();
    EXPECT_EQ(Notices.size(), 1u);
}

TEST_F(WatchWindowTest, ChangedMacShowsInTheTooltipAndTheClickReport) {
    Scan();
    Hear(Event(TWatchEventKind::Changed, 3));
    const QString hint = Window->CellHint(3);
    EXPECT_TRUE(hint.contains("02:11:22:33:44:66") && hint.contains("02:11:22:33:44:55"))
        << hint.toStdString();
    // A MAC stands in for a name only where there is none, as in cell 50; host 3 already has one
    // from the search.
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test") << "the cell keeps its name";
    EXPECT_TRUE(Notices.empty()) << "a change is no desktop notification";
}

// The cell shows the MAC whole (not cut to "02:11:22:33:44"), and the tooltip tells the MAC,
// its vendor and when the device was heard.
TEST_F(WatchWindowTest, DeviceFoundWhileListeningShowsItsMacAndHasATooltip) {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ, so that the local time in the tooltip is the 14:05
    // expected below whatever zone the machine is in.
    tzset();
    Scan();
    TWatchEvent appeared = Event(TWatchEventKind::New, 50);
    appeared.Vendor = "Acme Devices";
    appeared.Time = std::chrono::system_clock::from_time_t(1772373909); // 14:05:09 UTC
    Hear(appeared);
    EXPECT_TRUE(Window->MarksOf(50).NameIsMac);
    EXPECT_FALSE(Window->MarksOf(3).NameIsMac);
    const QString hint = Window->CellHint(50);
    EXPECT_TRUE(hint.contains("MAC: 02:11:22:33:44:55 (Acme Devices)")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("2026-03-01 14:05")) << hint.toStdString();
}

// The tooltip's MAC line is the one heard now, the cell gets the changed-MAC mark.
TEST_F(WatchWindowTest, ChangedMacMarksTheCellAndTheTooltipShowsTheCurrentMac) {
    Scan();
    EXPECT_FALSE(Window->MarksOf(3).MacChanged);
    Hear(Event(TWatchEventKind::Changed, 3));
    EXPECT_TRUE(Window->MarksOf(3).MacChanged);
    const QString hint = Window->CellHint(3);
    // The line break in the search text ties the match to the start of the MAC line. The old MAC
    // may still stand elsewhere in the tooltip, and the test of the changed MAC above even
    // requires it.
    EXPECT_TRUE(hint.contains("\nMAC: 02:11:22:33:44:55")) << hint.toStdString();
    EXPECT_FALSE(hint.contains("\nMAC: 02:11:22:33:44:66")) << hint.toStdString();
}

// A named host's tooltip gives its whole name and the source of it.
TEST_F(WatchWindowTest, TooltipGivesTheWholeNameAndItsSource) {
    Scan();
    const QString hint = Window->CellHint(17);
    // The name itself contains a comma, so this also shows that the name is not cut at it.
    EXPECT_TRUE(hint.contains("printer,17.test (DNS)")) << hint.toStdString();
}

TEST_F(WatchWindowTest, EventOfAnotherNetworkChangesNothing) {
    Scan();
    // 0xc0000300 is 192.0.3.0. The host numbers are ones the grid has too, so a window that looked
    // only at the last octet would change the wrong cells.
    Hear(Event(TWatchEventKind::New, 50, 0xc0000300));
    Hear(Event(TWatchEventKind::Conflict, 17, 0xc0000300));
    EXPECT_EQ(Window->Cells().Text(50), "50");
    EXPECT_FALSE(Window->MarksOf(17).Conflict);
    EXPECT_TRUE(Notices.empty());
}

TEST_F(WatchWindowTest, NextSearchForgetsWhatWasHeard) {
    Scan();
    Hear(Event(TWatchEventKind::Conflict, 17));
    // The second search has to clear both the mark and the MAC kept for the tooltip.
    Scan();
    EXPECT_FALSE(Window->MarksOf(17).Conflict);
    EXPECT_EQ(Window->CellHint(17).contains("02:11:22:33:44:55"), false);
}

struct TNoticeCase {
    const char* Name;
    TWatchEventKind Kind;
    bool Notified;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class WatchNoticeTest : public WatchWindowTest, public testing::WithParamInterface<TNoticeCase> {};

TEST_P(WatchNoticeTest, OnlyNewAndConflictReachTheDesktop) {
    Scan();
    Hear(Event(GetParam().Kind, 100));
    EXPECT_EQ(Notices.size(), GetParam().Notified ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WatchNoticeTest,
                         testing::Values(TNoticeCase{"new", TWatchEventKind::New, true},
                                         TNoticeCase{"conflict", TWatchEventKind::Conflict, true},
                                         TNoticeCase{"changed", TWatchEventKind::Changed, false},
                                         TNoticeCase{"flip_flop", TWatchEventKind::FlipFlop, false},
                                         TNoticeCase{"gone", TWatchEventKind::Gone, false}),
                         RowName);

} // namespace
