/*
 * Paints result cells into bitmaps and checks the pixels in two ways: against a picture built from
 * plain canvas calls, and by counting pixels, shapes and ink columns where device pixel ratios
 * vary. Between these, table tests check how NetworkText turns raw bytes into drawable text. A
 * painting test first calls TestApp(), then makes a bitmap and gives its canvas the grid font,
 * since PaintResultCell is handed only the canvas, the rectangle, the cell's text and sometimes
 * marks. The name line is taken to start 15 pixels below the cell's top, and the regions measured
 * depend on that.
 */
#include "main_window/ResultCellPaint.h"
#include "main_window/NetworkText.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Differs from the fills and inks in the cases below, so where it is still found in a cell,
// nothing was painted, and where it is missing outside, something was painted over it.
constexpr TColor Outside = RGB(255, 0, 255);
// It lies away from the origin, so painting that ignored Left or Top would land on the wrong
// pixels. It is 60 by 32, like the cells of the shape tests.
const TRect Cell = Rect(61, 33, 121, 65); // column 1, row 1 of the grid

TFontSpec GridFont() {
    TFontSpec font; // "MS Sans Serif" 8 point
    font.Color = clWindowText;
    return font;
}

// One piece of text as the cell should show it: at (left + dx, top + dy), clipped to the
// cell or not.
struct TPiece {
    int Dx;
    int Dy;
    const char* Text;
    bool Clipped;
};

// Text is what PaintResultCell gets; Fill, Ink and Pieces are what DrawExpected needs for the same
// picture.
struct TPaintCase {
    const char* Name;
    std::string Text;
    TColor Fill;
    TColor Ink;
    // Empty means that no pixel of the ink colour may be in the cell.
    std::vector<TPiece> Pieces;
};

class PaintResultCellTest : public ::testing::TestWithParam<TPaintCase> {
public:
    void SetUp() override { TestApp(); }

    // The picture drawn with the canvas's own operations from the expected pieces.
    static void DrawExpected(TBitmap& bitmap, const TPaintCase& c) {
        Fill(bitmap, Outside);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font = GridFont();
        // Assigning the font has just brought clWindowText with it, so the ink has to be set after
        // it.
        canvas.Font.Color = c.Ink;
        canvas.Brush = {c.Fill, bsSolid};
        canvas.FillRect(Cell);
        for (const TPiece& piece : c.Pieces) {
            const QString text = QString::fromUtf8(piece.Text);
            if (piece.Clipped)
                canvas.TextRect(Cell, Cell.Left + piece.Dx, Cell.Top + piece.Dy, text);
            else
                canvas.TextOut(Cell.Left + piece.Dx, Cell.Top + piece.Dy, text);
        }
    }
};

TEST_P(PaintResultCellTest, PaintsTheStateOfTheText) {
    const TPaintCase& c = GetParam();
    TBitmap got(200, 100);
    Fill(got, Outside);
    // The font arrives in clWindowText. The gray of a free cell therefore has to come from
    // PaintResultCell itself.
    got.Canvas().Font = GridFont();
    PaintResultCell(got.Canvas(), Cell, c.Text);

    TBitmap want(200, 100);
    DrawExpected(want, c);
    EXPECT_TRUE(PixelsAre(got, [&](int x, int y) { return want.Canvas().Pixel(x, y); }));
    // The whole cell is painted, and the text is really there.
    EXPECT_EQ(CountPixels(got, Outside, Cell), 0);
    // The comparison alone would also pass if the text were missing from both pictures. For the
    // empty cell the count has to be 0, for the others above 0.
    const int ink = CountPixels(got, c.Ink, Cell);
    EXPECT_EQ(ink > 0, !c.Pieces.empty()) << ink;
}

// The rows spell out the text format. A leading * means in use and is not drawn; without it the
// text is shown as it stands, comma included. In a cell in use the first comma ends the number, so
// "*100,printer,100.lab" gives "100" and "printer,100.lab", which is then shortened to fit.
// Without a name at most three characters are shown: "*2549" gives "254".
INSTANTIATE_TEST_SUITE_P(
    States, PaintResultCellTest,
    ::testing::Values(
        TPaintCase{"Empty", "", RGB(232, 232, 232), clWindowText, {}},
        TPaintCase{"Free", "17", RGB(175, 255, 162), clGray, {{2, 2, "17", true}}},
        TPaintCase{"FreeWithName", "17,x", RGB(175, 255, 162), clGray, {{2, 2, "17,x", true}}},
        TPaintCase{"NameOnEmptyCell", ",late", RGB(175, 255, 162), clGray, {{2, 2, ",late", true}}},
        TPaintCase{"InUseOneDigit", "*7", RGB(255, 128, 0), clBlack, {{2, 2, "7", true}}},
        TPaintCase{"InUseThreeDigits", "*123", RGB(255, 128, 0), clBlack, {{2, 2, "123", true}}},
        TPaintCase{"InUseAtMostThreeCharacters",
                   "*2549",
                   RGB(255, 128, 0),
                   clBlack,
                   {{2, 2, "254", true}}},
        TPaintCase{"Named",
                   "*17,printer01",
                   RGB(255, 128, 0),
                   clBlack,
                   {{2, 2, "17", false}, {2, 15, "printer01", false}}},
        TPaintCase{"NameSplitAtFirstComma",
                   "*100,printer,100.lab",
                   RGB(255, 128, 0),
                   clBlack,
                   {{2, 2, "100", false}, {2, 15, "printer,100.l...", false}}},
        // Never half a glyph: as many whole characters as fit, then "...".
        TPaintCase{"LongNameEndsInEllipsis",
                   "*9,Kitchen Speaker",
                   RGB(255, 128, 0),
                   clBlack,
                   {{2, 2, "9", false}, {2, 15, "Kitchen Spe...", false}}},
        TPaintCase{"KoreanName",
                   "*5,서버",
                   RGB(255, 128, 0),
                   clBlack,
                   {{2, 2, "5", false}, {2, 15, "서버", false}}}),
    RowName);

// However long the name, nothing is drawn beside the cell, and its line ends in three dots.
TEST(PaintResultCell, LongNameStaysInItsCellEndingInDots) {
    TestApp();
    for (const double ratio : {1.0, 1.5, 2.0}) {
        TBitmap bitmap(400, 100, ratio);
        Fill(bitmap, Outside);
        bitmap.Canvas().Font = GridFont();
        PaintResultCell(bitmap.Canvas(), Cell, "*9," + std::string(1024, 'W'));
        // Counted in window pixels, so the number is the same at each ratio: 40000 in the bitmap
        // less 60 * 32 = 1920 in the cell leaves 38080 untouched.
        EXPECT_EQ(CountPixels(bitmap, Outside, Rect(0, 0, 400, 100)),
                  400 * 100 - Cell.Width() * Cell.Height())
            << "at " << ratio;
        // Only the name line is read, from 15 pixels below the top, so the 9 of the first line
        // adds no run.
        const auto runs = InkColumnRuns(
            bitmap, Rect(Cell.Left, Cell.Top + 15, Cell.Right, Cell.Bottom), CellInUseColor);
        // Three dots and at least one character before them. It also keeps the unsigned
        // runs.size() - 3 below from wrapping around.
        ASSERT_GE(runs.size(), 4u);
        // The width of a dot in device columns: 1 at ratio 1, 2 at 1.5 because lround takes halves
        // away from zero, and 2 at 2.
        const int dot = std::max(1, int(std::lround(ratio)));
        for (std::size_t i = runs.size() - 3; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].End - runs[i].Begin, dot) << "at " << ratio;
        // Runs are measured in device columns, so the cell's right edge has to be converted before
        // the two can be compared.
        EXPECT_LE(runs.back().End, bitmap.Canvas().ToDevice(Cell.Right)) << "at " << ratio;
    }
}

// A MAC that listening heard for a name is shown whole, over the two lines.
TEST(PaintResultCell, HeardMacShowsWhole) {
    TestApp();
    TBitmap got(200, 100);
    Fill(got, Outside);
    got.Canvas().Font = GridFont();
    // With NameIsMac the 17 characters are split after the third colon instead of being cut:
    // "02:6c:76:" stands to the right of the number and "00:00:01" below it, both 10 pixels from
    // the cell's left.
    PaintResultCell(got.Canvas(), Cell, "*5,02:6c:76:00:00:01", {.NameIsMac = true});
    TBitmap want(200, 100);
    // DrawExpected reads only the fill, the ink and the pieces, so the name and the text of this
    // case stay empty.
    PaintResultCellTest::DrawExpected(
        want, {"",
               "",
               RGB(255, 128, 0),
               clBlack,
               {{2, 2, "5", false}, {10, 2, "02:6c:76:", false}, {10, 15, "00:00:01", false}}});
    EXPECT_TRUE(PixelsAre(got, [&](int x, int y) { return want.Canvas().Pixel(x, y); }));
}

// Both pictures come from PaintResultCell. The second gets U+FFFD written out where the first has
// a line feed and a lone 0xff byte, so equal pixels show that each of them is painted as one
// replacement character.
TEST(PaintResultCell, HostileBytesPaintAsReplacements) {
    TestApp();
    TBitmap got(200, 100);
    got.Canvas().Font = GridFont();
    PaintResultCell(got.Canvas(), Cell, "*9,a\nb\xff");
    TBitmap want(200, 100);
    want.Canvas().Font = GridFont();
    PaintResultCell(want.Canvas(), Cell, "*9,a\uFFFDb\uFFFD");
    EXPECT_TRUE(PixelsAre(got, [&](int x, int y) { return want.Canvas().Pixel(x, y); }));
}

struct TTextCase {
    const char* Name;
    // Carries its own length, which the row with a NUL needs: a plain literal would end after the
    // "a".
    std::string Bytes;
    QString Text;
};

class NetworkTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(NetworkTextTest, IsSafeToDrawOnOneLine) {
    EXPECT_EQ(NetworkText(GetParam().Bytes), GetParam().Text);
}

const QString R = QString(QChar::ReplacementCharacter);

// Malformed UTF-8 gives one replacement for each byte: the cut sequence ec 84 gives two, the
// encoded surrogate ed a0 80 three. A well-formed character that is not to be drawn gives one,
// however many bytes it takes, as the four bytes of U+E0001 show. Some literals are split before
// "b" because the compiler would otherwise read it as a further hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, NetworkTextTest,
    ::testing::Values(TTextCase{"Plain", "printer01.lab", "printer01.lab"},
                      TTextCase{"Korean", "서버-1", QString::fromUtf8("서버-1")},
                      TTextCase{"Comma", "a,b", "a,b"},
                      TTextCase{"InvalidByte",
                                "a\xff"
                                "b",
                                "a" + R + "b"},
                      TTextCase{"TruncatedSequence", "a\xec\x84", "a" + R + R},
                      TTextCase{"EncodedSurrogate", "\xed\xa0\x80", R + R + R},
                      TTextCase{"Nul", std::string("a\0b", 3), "a" + R + "b"},
                      TTextCase{"C0Controls", "\t\r\n\x1b[2J", R + R + R + R + "[2J"},
                      TTextCase{"Delete", "a\x7f", "a" + R},
                      TTextCase{"C1Control", "a\xc2\x85", "a" + R},
                      TTextCase{"LineSeparator", "a\xe2\x80\xa8", "a" + R},
                      TTextCase{"RightToLeftOverride",
                                "a\xe2\x80\xae"
                                "b",
                                "a" + R + "b"},
                      TTextCase{"Isolate", "\xe2\x81\xa6x", R + "x"},
                      TTextCase{"ZeroWidthSpace", "a\xe2\x80\x8b", "a" + R},
                      TTextCase{"RightToLeftMark", "\xe2\x80\x8fx", R + "x"},
                      TTextCase{"WordJoiner", "a\xe2\x81\xa0", "a" + R},
                      TTextCase{"ByteOrderMark", "x\xef\xbb\xbfy", "x" + R + "y"},
                      TTextCase{"SoftHyphen", "a\xc2\xad", "a" + R},
                      TTextCase{"LanguageTagIsOneReplacement", "a\xf3\xa0\x80\x81z", "a" + R + "z"},
                      TTextCase{"AccentedLatin", "Caf\xc3\xa9-\xc3\x85",
                                QString::fromUtf8("Café-Å")}),
    RowName);

// NetworkText does not shorten: cutting a name to the cell's width is left to the painting.
TEST(NetworkText, KeepsALongNameWhole) {
    const std::string name(1024, 'n');
    EXPECT_EQ(NetworkText(name).size(), 1024);
}

} // namespace

namespace {

struct TCellShapesCase {
    const char* Name;
    const char* Text;
    int NumberShapes; // on the first line
    // Shapes, not characters: the "i" of printer-01.lab counts twice, for its dot and its stem, so
    // 14 characters give 15.
    int NameShapes;   // on the second
};

// Each character of a cell's two lines is a shape of its own, read back from the painted cell
// at one and at two device pixels per pixel.
class ResultCellShapesTest : public ::testing::TestWithParam<std::tuple<TCellShapesCase, double>> {
};

TEST_P(ResultCellShapesTest, EveryCharacterStandsApart) {
    TestApp();
    const auto& [c, ratio] = GetParam();
    TBitmap cell(60, 32, ratio);
    cell.Canvas().Font = GridFont();
    const TRect rect = Rect(0, 0, 60, 32);
    PaintResultCell(cell.Canvas(), rect, c.Text);
    // The first line's glyphs end above row 15, where the second line's start.
    EXPECT_EQ(CountShapes(cell, Rect(0, 0, 60, 15), CellInUseColor), c.NumberShapes);
    EXPECT_EQ(CountShapes(cell, Rect(0, 15, 60, 32), CellInUseColor), c.NameShapes);
}

// Test names must be unique and may not contain a dot, so the ratio is written times ten and cut
// to an integer: 1.25 gives "at12" and 1.75 gives "at17". Ratios closer together can collide, as
// 1.2 and 1.25 would.
std::string
CellShapesRowName(const ::testing::TestParamInfo<std::tuple<TCellShapesCase, double>>& info) {
    return std::string(std::get<0>(info.param).Name) + "_at" +
           std::to_string(int(std::get<1>(info.param) * 10));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ResultCellShapesTest,
    ::testing::Combine(::testing::Values(TCellShapesCase{"dotted", "*2,10.77.0.2", 1, 9},
                                         TCellShapesCase{"longest", "*150,192.168.1.150", 3, 13},
                                         TCellShapesCase{"named", "*1,host01.lab", 1, 10},
                                         TCellShapesCase{"dashed", "*17,printer-01.lab", 2, 15}),
                       ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0)),
    CellShapesRowName);

// The name line read back from painted cells: at each ratio the blank columns between its
// characters are those at one device pixel per pixel, scaled, within a device pixel, and the
// stem of "l" is at least as thick as a window pixel rounded.
TEST(ResultCellSpacing, NameLineIsEvenAtEveryRatio) {
    TestApp();
    const TRect rect = Rect(0, 0, 60, 32);
    const TRect nameLine = Rect(0, 15, 60, 32);
    const auto drawn = [&](double ratio) {
        auto cell = std::make_unique<TBitmap>(60, 32, ratio);
        cell->Canvas().Font = GridFont();
        PaintResultCell(cell->Canvas(), rect, "*1,host01.lab");
        return cell;
    };
    // The gaps at ratio 1 are the measure for the other ratios. The ten characters of host01.lab
    // give ten runs and so nine gaps, provided that no two characters touch.
    const auto designed = GapsBetween(InkColumnRuns(*drawn(1), nameLine, CellInUseColor));
    ASSERT_EQ(designed.size(), 9u);
    for (const double ratio : {1.25, 1.5, 1.75, 2.0}) {
        const auto runs = InkColumnRuns(*drawn(ratio), nameLine, CellInUseColor);
        // Checked before the gaps are compared, since a different number of runs would pair gaps
        // with the wrong entries of designed.
        ASSERT_EQ(runs.size(), 10u) << "at " << ratio;
        const auto gaps = GapsBetween(runs);
        // A gap of 2 columns at ratio 1 should be 3 at 1.5, and 2 to 4 are accepted, since edges
        // can only fall on whole device columns.
        for (std::size_t i = 0; i < gaps.size(); ++i)
            EXPECT_LE(std::abs(gaps[i] - designed[i] * ratio), 1.0)
                << "at " << ratio << ": gap " << i << " is " << gaps[i];
        const TColumnRun l = runs[8]; // host01.l
        EXPECT_GE(l.End - l.Begin, int(std::lround(ratio))) << "at " << ratio;
    }
}

} // namespace
