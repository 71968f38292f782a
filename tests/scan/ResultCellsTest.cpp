/*
 * Checks the text kept for each host and ReadCell, which takes such a text apart. A probe result
 * writes the host number, with a star in front when the code is 1, and a name is appended after a
 * comma. ReadCell relies on this same layout, so a change to the format affects both halves.
 */
#include "scan/ResultCells.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

TEST(ResultCells, ProbeResultReplacesAndNameAppends) {
    TResultCells cells;
    EXPECT_EQ(cells.Text(17), "");
    cells.SetProbeResult(17, 1);
    EXPECT_EQ(cells.Text(17), "*17");
    cells.AppendName(17, "printer01");
    EXPECT_EQ(cells.Text(17), "*17,printer01");
    // A new result replaces the whole text, so the name from the earlier probe goes with it.
    cells.SetProbeResult(17, 2);
    EXPECT_EQ(cells.Text(17), "17");
    cells.SetProbeResult(17, 0); // any code but 1 is free
    EXPECT_EQ(cells.Text(17), "17");
    cells.AppendName(3, "late"); // a name is appended even to an empty cell
    EXPECT_EQ(cells.Text(3), ",late");
    cells.Clear();
    for (int n = 1; n <= TResultCells::CellCount; ++n)
        EXPECT_EQ(cells.Text(n), "") << n;
}

TEST(ResultCells, OutOfRangeHostsAreIgnored) {
    TResultCells cells;
    // Hosts count from 1, so 0 is outside too. Writing there has no effect, and reading gives an
    // empty text.
    cells.SetProbeResult(0, 1);
    cells.SetProbeResult(256, 1);
    cells.AppendName(-1, "x");
    EXPECT_EQ(cells.Text(0), "");
    EXPECT_EQ(cells.Text(256), "");
}

struct TReadCase {
    const char* Name;
    const char* Text;
    TCellState State;
    const char* Number;
    bool HasName;
    const char* HostName;
};

class ReadCellTest : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadCellTest, SplitsAtTheFirstComma) {
    const TCellView view = ReadCell(GetParam().Text);
    EXPECT_EQ(view.State, GetParam().State);
    EXPECT_EQ(view.Number, GetParam().Number);
    EXPECT_EQ(view.HasName, GetParam().HasName);
    EXPECT_EQ(view.Name, GetParam().HostName);
}

// HasName separates an empty name ("*17,") from no name ("*17"). Only a wholly empty text is
// Empty: ",late" reads as Free with no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCellTest,
    testing::Values(TReadCase{"Empty", "", TCellState::Empty, "", false, ""},
                    TReadCase{"Free", "17", TCellState::Free, "17", false, ""},
                    TReadCase{"InUse", "*123", TCellState::InUse, "123", false, ""},
                    TReadCase{"InUseOneDigit", "*7", TCellState::InUse, "7", false, ""},
                    TReadCase{"InUseWithName", "*17,printer01", TCellState::InUse, "17", true,
                              "printer01"},
                    TReadCase{"NameWithCommas", "*17,printer,01,x", TCellState::InUse, "17", true,
                              "printer,01,x"},
                    TReadCase{"EmptyName", "*17,", TCellState::InUse, "17", true, ""},
                    TReadCase{"NameOnEmptyCell", ",late", TCellState::Free, "", true, "late"},
                    TReadCase{"InUseWithoutNumber", "*,x", TCellState::InUse, "", true, "x"}),
    RowName);
