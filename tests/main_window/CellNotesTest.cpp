/*
 * Fills THostNotes by hand and compares the lines CellNoteLines makes of them word for word and in
 * order, with some of their colours. Texts strips the colours so that a whole list is compared at
 * once, and a missing, extra or moved line fails the test. The kind line and the hint text are
 * checked on their own, without host notes. Times are printed in local time, so the tests that
 * show one rely on the fixture's zone.
 */
#include "main_window/CellNotes.h"
#include "scan/MacVendor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

constexpr TMacAddress Printer{0x00, 0x22, 0x72, 0x01, 0x02, 0x03};
// The first octet 0x02 has the locally administered bit set, so this MAC also serves the test of
// the vendor words below.
constexpr TMacAddress Intruder{0x02, 0x42, 0xac, 0x11, 0x00, 0x02};
// The notes show minutes only, so the 9 seconds drop out of the expected 14:05.
constexpr THistoryTime March1 = 1772373909; // 2026-03-01 14:05:09 UTC

class CellNoteLinesTest : public ::testing::Test {
protected:
    // March1 would read 23:05 in a zone nine hours ahead of UTC. tzset makes the C library take up
    // the new TZ, which stays set for the rest of the process.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

std::vector<QString> Texts(const std::vector<TNoteLine>& lines) {
    std::vector<QString> texts;
    for (const TNoteLine& line : lines)
        texts.push_back(line.Text);
    return texts;
}

} // namespace

TEST_F(CellNoteLinesTest, InUseWithVendorPreviousMacAndConflict) {
    THostNotes notes;
    notes.InUse = true;
    notes.Mac = Printer;
    notes.Vendor = "Fuel Device, Corp.";
    // The time in the second expected line comes from Change.LastSeen; notes.LastSeen is left
    // unset here.
    notes.Change = {.MacChanged = true, .LastSeen = March1, .PreviousMac = Intruder};
    notes.ConflictMacs = {Printer, Intruder};
    const auto lines = CellNoteLines(notes);
    EXPECT_EQ(Texts(lines),
              (std::vector<QString>{
                  "  MAC: 00:22:72:01:02:03 (Fuel Device, Corp.), 이전 MAC: 02:42:ac:11:00:02",
                  "  지난 검색에서도 사용 중이었습니다. (2026-03-01 14:05)",
                  // The address's own MAC is not among those that answered as well.
                  "  IP 충돌: 02:42:ac:11:00:02 이(가) 함께 응답했습니다."}));
    // An assertion, not an expectation: the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Color, clSilver);
    EXPECT_EQ(lines[2].Color, clRed);
}

TEST_F(CellNoteLinesTest, ConflictWithAVirtualRouterMacSaysWhatItMayBe) {
    THostNotes notes;
    notes.InUse = true;
    notes.Mac = Printer;
    // 00:00:5e:00:01 is the VRRP prefix and 0a the router number, 10. The yellow line comes after
    // the red conflict line and does not replace it.
    notes.ConflictMacs = {Printer, TMacAddress{0x00, 0x00, 0x5e, 0x00, 0x01, 0x0a}};
    const auto lines = CellNoteLines(notes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].Color, clRed);
    EXPECT_EQ(lines[2].Text, "  가상 라우터(VRRP/HSRP) MAC 이 함께 응답했습니다. "
                             "라우터 이중화이면 충돌이 아닙니다.");
    EXPECT_EQ(lines[2].Color, clYellow);
}

TEST_F(CellNoteLinesTest, GoneHostTellsWhenItWasLastInUse) {
    THostNotes notes;
    notes.LastSeen = March1;
    notes.Change = {.Gone = true, .LastSeen = March1};
    EXPECT_EQ(
        Texts(CellNoteLines(notes)),
        (std::vector<QString>{"  마지막 사용: 2026-03-01 14:05 (지난 검색 이후 사라졌습니다.)"}));
}

TEST_F(CellNoteLinesTest, NewHostAndNothingKnown) {
    THostNotes fresh;
    // No MAC is set, so an in-use host gets no MAC line and the note of its appearance stands
    // alone.
    fresh.InUse = true;
    fresh.Change.New = true;
    EXPECT_EQ(Texts(CellNoteLines(fresh)),
              (std::vector<QString>{"  지난 검색 이후 새로 나타났습니다."}));
    EXPECT_TRUE(CellNoteLines(THostNotes{}).empty());
}

TEST(KindNoteLine, KindWithItsEvidenceOrTheEvidenceAlone) {
    // The escape character 0x1b in the evidence must come out as U+FFFD, since this text comes
    // from the network.
    const auto kind = KindNoteLine({"printer", {"mDNS _ipp._tcp", "mDNS model=\x1b"}});
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(kind->Text, QString::fromUtf8("  종류: printer (mDNS _ipp._tcp; mDNS model=\uFFFD)"));
    const auto unsure = KindNoteLine({"", {"mDNS _ipp._tcp", "NetBIOS server"}});
    ASSERT_TRUE(unsure.has_value());
    EXPECT_EQ(unsure->Text, QString::fromUtf8("  종류 불명: mDNS _ipp._tcp; NetBIOS server"));
    EXPECT_FALSE(KindNoteLine({}).has_value());
}

TEST(CellNoteHint, AddressThenTheLinesWithoutTheirIndent) {
    // Colours play no part in the hint; just the two leading spaces go.
    EXPECT_EQ(CellNoteHint("10.0.0.7", {{clSilver, "  MAC: x"}, {clRed, "  IP 충돌: y"}}),
              "10.0.0.7\nMAC: x\nIP 충돌: y");
}

// The registry's words for a MAC no vendor registered were written in English into the Korean
// window's notes.
TEST_F(CellNoteLinesTest, LocallyAdministeredMacIsSaidInTheWindowsLanguage) {
    THostNotes notes;
    notes.InUse = true;
    notes.Mac = Intruder;
    notes.Vendor = LocallyAdministeredVendor;
    EXPECT_EQ(Texts(CellNoteLines(notes)),
              std::vector<QString>{"  MAC: 02:42:ac:11:00:02 (로컬 관리 주소 (임의))"});
}

TEST_F(CellNoteLinesTest, InUseHostListsItsIPv6AddressesWithKindTemporaryAndWhenHeard) {
    THostNotes notes;
    notes.InUse = true;
    notes.Mac = Printer;
    // The second address was heard 3600 seconds later, so 15:05 beside 14:05 shows that each
    // address carries its own time.
    notes.IPv6 = {{"fd77::a:2", TIPv6Kind::UniqueLocal, March1, true},
                  {"fe80::222:72ff:fe01:203", TIPv6Kind::LinkLocal, March1 + 3600, false}};
    EXPECT_EQ(
        Texts(CellNoteLines(notes)),
        (std::vector<QString>{"  MAC: 00:22:72:01:02:03",
                              "  IPv6: fd77::a:2 (unique-local, 임시, 2026-03-01 14:05 확인), "
                              "fe80::222:72ff:fe01:203 (link-local, 2026-03-01 15:05 확인)"}));
    // A free address says nothing of what its last device held.
    notes.InUse = false;
    EXPECT_TRUE(CellNoteLines(notes).empty());
}
