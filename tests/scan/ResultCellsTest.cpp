#include "scan/ResultCells.h"
#include "scan/NameText.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

TEST(ResultCells, ProbeResultReplacesAndNameAppends) {
    TResultCells cells;
    EXPECT_EQ(cells.Text(17), "");
    cells.SetProbeResult(17, 1);
    EXPECT_EQ(cells.Text(17), "*17");
    cells.AppendName(17, "printer01");
    EXPECT_EQ(cells.Text(17), "*17,printer01");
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

struct TEscapeCase {
    const char* Name;
    std::string Bytes;
    std::string Shown;
};

class EscapeNameTest : public testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapeNameTest, ShowsHostileBytesVisibly) {
    EXPECT_EQ(EscapeName(GetParam().Bytes), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeNameTest,
    testing::Values(TEscapeCase{"Plain", "host.lab", "host.lab"},
                    TEscapeCase{"Korean", "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0",
                                "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0"},
                    TEscapeCase{"Tab", "a\tb", "a\\x09b"},
                    TEscapeCase{"C0Controls", "a\nb\x1b[2J", "a\\x0Ab\\x1B[2J"},
                    TEscapeCase{"Backslash", "back\\slash", "back\\\\slash"},
                    TEscapeCase{"InvalidBytes", "bad\xff\xfe", "bad\\xFF\\xFE"},
                    TEscapeCase{"TruncatedSequence", "cut\xed\x94", "cut\\xED\\x94"},
                    TEscapeCase{"Overlong", "over\xc0\xaf", "over\\xC0\\xAF"},
                    TEscapeCase{"EncodedSurrogate", "surrogate\xed\xa0\x80",
                                "surrogate\\xED\\xA0\\x80"},
                    TEscapeCase{"C1Control", "c1\xc2\x9b", "c1\\xC2\\x9B"},
                    TEscapeCase{"Nul", std::string("nul\0x", 5), "nul\\x00x"},
                    TEscapeCase{"RightToLeftOverride",
                                "a\xe2\x80\xae"
                                "b",
                                "a\\xE2\\x80\\xAEb"},
                    TEscapeCase{"LeftToRightEmbedding", "\xe2\x80\xaax", "\\xE2\\x80\\xAAx"},
                    TEscapeCase{"FirstStrongIsolate", "\xe2\x81\xa8x", "\\xE2\\x81\\xA8x"},
                    TEscapeCase{"PopDirectionalIsolate", "x\xe2\x81\xa9", "x\\xE2\\x81\\xA9"},
                    TEscapeCase{"LineSeparator",
                                "a\xe2\x80\xa8"
                                "b",
                                "a\\xE2\\x80\\xA8b"},
                    TEscapeCase{"ParagraphSeparator", "a\xe2\x80\xa9", "a\\xE2\\x80\\xA9"},
                    TEscapeCase{"ZeroWidthSpace",
                                "a\xe2\x80\x8b"
                                "b",
                                "a\\xE2\\x80\\x8Bb"},
                    TEscapeCase{"RightToLeftMark", "\xe2\x80\x8fx", "\\xE2\\x80\\x8Fx"},
                    TEscapeCase{"WordJoiner", "a\xe2\x81\xa0", "a\\xE2\\x81\\xA0"},
                    TEscapeCase{"ByteOrderMark", "\xef\xbb\xbfx", "\\xEF\\xBB\\xBFx"},
                    // Neighbours of the unsafe ranges are ordinary text.
                    TEscapeCase{"EnQuadBeforeZeroWidth", "\xe2\x80\x8a", "\xe2\x80\x8a"},
                    TEscapeCase{"NarrowNoBreakSpaceAfterOverrides", "\xe2\x80\xaf", "\xe2\x80\xaf"},
                    TEscapeCase{"NoBreakSpaceAfterC1", "\xc2\xa0", "\xc2\xa0"}),
    RowName);
