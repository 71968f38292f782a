#include "controls/console/qbCrt.h"

#include "ConsoleReference.h"
#include "tests/RowName.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CrtTest : public ::testing::Test {
protected:
    CrtTest() {
        TestApp();
        Crt = std::make_unique<TqbCrt>();
    }
    // Exactly `columns` cells and `rows` rows, as after a bounds change.
    void Cells(int columns, int rows) {
        SetUpConsole(*Crt, 916, 90);
        Crt->SetBounds(0, 0, WidthForColumns(*Crt, columns), rows * Crt->LineHeight() + 4);
        ASSERT_EQ(Crt->Columns(), columns);
        ASSERT_EQ(Crt->Rows(), rows);
    }
    std::unique_ptr<TqbCrt> Crt;
};

TEST_F(CrtTest, StartsAsABlack100By100ConsoleWithSilverText) {
    EXPECT_EQ(Crt->Color(), clBlack);
    EXPECT_EQ(Crt->ColorBack(), clBlack);
    EXPECT_EQ(Crt->ColorText(), clSilver);
    EXPECT_EQ(Crt->CursorX(), 0);
    EXPECT_EQ(Crt->CursorY(), 0);
    EXPECT_EQ(Crt->Buffer().Width(), 100);
    EXPECT_EQ(Crt->Buffer().Height(), 100);
    EXPECT_TRUE(PixelsAre(Crt->Buffer(), [](int, int) { return clBlack; }));
    // The default font (MS Sans Serif 8 points, the program's bitmap face) has the design
    // face's cells, 5 x 13 plus 2; the margins are 3 and 4 pixels.
    EXPECT_EQ(Crt->Columns(), 19);
    EXPECT_EQ(Crt->Rows(), 6);
}

TEST_F(CrtTest, CellSizeComesFromTheFont) {
    SetUpConsole(*Crt, 916, 90);
    // "굴림체" 9 points is NanumGothicCoding at 12 pixels: cells 6 wide, lines 12 high plus 2.
    EXPECT_EQ(Crt->CharWidth(), 6);
    EXPECT_EQ(Crt->LineHeight(), 14);
}

// Columns and rows of a console in the main window's font (cells 6 x 14) after a font change
// and after a bounds change.
struct TSizeCase {
    const char* Name;
    int Width;
    int Height;
    int FontColumns;
    int FontRows;
    int BoundsColumns;
    int BoundsRows;
};

class CrtCountsTest : public CrtTest, public ::testing::WithParamInterface<TSizeCase> {};

// Division truncates toward zero, which matters where the margins are wider than the console.
TEST_P(CrtCountsTest, FontChangeAndBoundsChangeUseTheirOwnMargins) {
    const TSizeCase& c = GetParam();
    SetUpConsole(*Crt, c.Width, c.Height);
    EXPECT_EQ(Crt->Columns(), c.FontColumns);
    EXPECT_EQ(Crt->Rows(), c.FontRows);
    Crt->SetBounds(1, 0, c.Width, c.Height); // a move is a bounds change too
    EXPECT_EQ(Crt->Columns(), c.BoundsColumns);
    EXPECT_EQ(Crt->Rows(), c.BoundsRows);
    EXPECT_EQ(Crt->Buffer().Width(), c.Width);
    EXPECT_EQ(Crt->Buffer().Height(), c.Height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrtCountsTest,
                         ::testing::Values(TSizeCase{"MainWindow", 916, 90, 151, 5, 152, 6},
                                           TSizeCase{"Square", 100, 100, 15, 6, 16, 6},
                                           TSizeCase{"OneCell", 20, 30, 1, 1, 2, 1},
                                           TSizeCase{"NarrowerThanACell", 5, 10, 0, 0, 0, 0},
                                           TSizeCase{"NarrowerThanTheMargins", 2, 3, -1, 0, 0, 0}),
                         RowName);

TEST_F(CrtTest, ResizeKeepsThePictureAndFillsNewAreaWithTheLastFillColour) {
    Cells(10, 2);
    Crt->Write(QStringLiteral("ab"));
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("ab"));
    const int w = Crt->Buffer().Width(), h = Crt->Buffer().Height();
    Crt->SetColorBack(clNavy);
    Crt->Write(QStringLiteral("c")); // the last fill is now the text background
    ref.Text(2, 0, QStringLiteral("c"), clSilver, clNavy);
    Crt->SetBounds(0, 0, w + 7, h + 5);
    EXPECT_EQ(Crt->CursorX(), 3);
    EXPECT_TRUE(PixelsAre(Crt->Buffer(), [&](int x, int y) {
        return x < w && y < h ? ref.Picture().Canvas().Pixel(x, y) : clNavy;
    }));
}

TEST_F(CrtTest, EmptyWriteDoesNothingAtAll) {
    Cells(10, 3);
    Crt->Write(QStringLiteral("ab"));
    const QImage before = Crt->Buffer().Image();
    const int invalidations = Crt->InvalidationCount();
    Crt->Write(QString());
    EXPECT_EQ(Crt->CursorX(), 2);
    EXPECT_EQ(Crt->CursorY(), 0);
    EXPECT_EQ(Crt->InvalidationCount(), invalidations);
    Crt->WriteLn(QString());
    EXPECT_EQ(Crt->CursorX(), 0);
    EXPECT_EQ(Crt->CursorY(), 1);
    EXPECT_EQ(Crt->Buffer().Image(), before);
    EXPECT_EQ(Crt->InvalidationCount(), invalidations);
}

// ---- wrapping and carriage returns, on a console of 10 cells by 5 rows

struct TPiece {
    int Column;
    int Row;
    const char* Text; // UTF-8
};

struct TWriteCase {
    const char* Name;
    std::vector<const char*> Writes; // a leading '\n' in an entry means WriteLn of the rest
    std::vector<TPiece> Shown;
    int CursorX;
    int CursorY;
};

class CrtWrapTest : public CrtTest, public ::testing::WithParamInterface<TWriteCase> {};

TEST_P(CrtWrapTest, DrawsEachPieceAtItsCellAndLeavesTheCursorAfterIt) {
    const TWriteCase& c = GetParam();
    Cells(10, 5);
    for (const char* write : c.Writes) {
        if (write[0] == '\n')
            Crt->WriteLn(QString::fromUtf8(write + 1));
        else
            Crt->Write(QString::fromUtf8(write));
    }
    TReferencePicture ref(*Crt);
    for (const TPiece& p : c.Shown)
        ref.Text(p.Column, p.Row, QString::fromUtf8(p.Text));
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
    EXPECT_EQ(Crt->CursorX(), c.CursorX);
    EXPECT_EQ(Crt->CursorY(), c.CursorY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrtWrapTest,
    ::testing::Values(
        TWriteCase{"WithinTheRow", {"IP 검색"}, {{0, 0, "IP 검색"}}, 7, 0},
        TWriteCase{"Continues", {"ab", "cd"}, {{0, 0, "abcd"}}, 4, 0},
        // A full row breaks only when more text follows.
        TWriteCase{"ExactRightEdge", {"0123456789"}, {{0, 0, "0123456789"}}, 10, 0},
        TWriteCase{"ExactEdgeThenWriteLn", {"0123456789", "\n"}, {{0, 0, "0123456789"}}, 0, 1},
        TWriteCase{
            "ExactEdgeThenWrite", {"0123456789", "x"}, {{0, 0, "0123456789"}, {0, 1, "x"}}, 1, 1},
        TWriteCase{"Wraps", {"0123456789abc"}, {{0, 0, "0123456789"}, {0, 1, "abc"}}, 3, 1},
        TWriteCase{"WrapsTwice",
                   {"0123456789abcdefghijKL"},
                   {{0, 0, "0123456789"}, {0, 1, "abcdefghij"}, {0, 2, "KL"}},
                   2,
                   2},
        // A double-width character in the last cell is drawn whole, one cell past the edge.
        TWriteCase{
            "WideInTheLastCell", {"012345678가b"}, {{0, 0, "012345678가"}, {0, 1, "b"}}, 1, 1},
        TWriteCase{"WideEndsAtTheEdge", {"01234567가b"}, {{0, 0, "01234567가"}, {0, 1, "b"}}, 1, 1},
        TWriteCase{
            "WideAfterAWrap", {"0123456789가나"}, {{0, 0, "0123456789"}, {0, 1, "가나"}}, 4, 1},
        // Cells are counted by character: an extended Hangul syllable early in the row must
        // not shift where the cut falls.
        TWriteCase{"WideInTheLastCellAfterExtendedHangul",
                   {"갂1234567가x"},
                   {{0, 0, "갂1234567가"}, {0, 1, "x"}},
                   1,
                   1},
        // Box drawing, Greek, circled digits, arrows and the euro sign take two bytes in the
        // Korean code page, so two cells each.
        TWriteCase{"CodePageSymbolsTakeTwoCells", {"─α①→€"}, {{0, 0, "─α①→€"}}, 10, 0},
        TWriteCase{"EuroEndsAtTheEdge", {"01234567€x"}, {{0, 0, "01234567€"}, {0, 1, "x"}}, 1, 1},
        TWriteCase{"ReturnInTheMiddle", {"ab\rcd"}, {{0, 0, "ab"}, {0, 1, "cd"}}, 2, 1},
        // The line feed is a character of its own.
        TWriteCase{"ReturnAndLineFeed", {"ab\r\ncd"}, {{0, 0, "ab"}, {0, 1, "\ncd"}}, 3, 1},
        TWriteCase{"ReturnAtTheEnd", {"ab\r"}, {{0, 0, "ab"}}, 0, 1},
        TWriteCase{"ReturnAfterAWrap",
                   {"0123456789ab\rc"},
                   {{0, 0, "0123456789"}, {0, 1, "ab"}, {0, 2, "c"}},
                   1,
                   2},
        // The row is full, so the return breaks the row the lazy break has just begun.
        TWriteCase{"ReturnRightAfterAFullRow",
                   {"0123456789\rx"},
                   {{0, 0, "0123456789"}, {0, 2, "x"}},
                   1,
                   2},
        TWriteCase{"WriteLnMovesToTheNextRow", {"\nab", "cd"}, {{0, 0, "ab"}, {0, 1, "cd"}}, 2, 1}),
    RowName);

// ---- rules and colours

TEST_F(CrtTest, RuleStartsAfterTheTextAndTakesTheRow) {
    Cells(10, 5);
    Crt->Write(QStringLiteral("abc"));
    Crt->DrawRule(clGreen);
    Crt->DrawRule(clYellow);
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("abc"));
    ref.Rule(3, 0, 10, clGreen);
    ref.Rule(0, 1, 10, clYellow);
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
    EXPECT_EQ(Crt->CursorX(), 0);
    EXPECT_EQ(Crt->CursorY(), 2);
    EXPECT_EQ(Crt->ColorText(), clYellow);
    // Its last pixel is 3 short of the last cell's right end (10 cells of 6 from x = 3), on
    // the first row 2 pixels below the text's top.
    EXPECT_EQ(Crt->Buffer().Canvas().Pixel(59, 6), clGreen);
    EXPECT_EQ(Crt->Buffer().Canvas().Pixel(60, 6), clBlack);
}

TEST_F(CrtTest, RuleOnAFullRowDrawsNothingOverTheText) {
    Cells(10, 5);
    Crt->Write(QStringLiteral("0123456789"));
    Crt->DrawRule(clGreen);
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("0123456789"));
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
    EXPECT_EQ(Crt->CursorY(), 1);
}

TEST_F(CrtTest, GivenColourStaysForLaterPlainWrites) {
    Cells(10, 5);
    Crt->WriteColor(clRed, QStringLiteral("x"));
    Crt->Write(QStringLiteral("y"));
    Crt->WriteLnColor(clLime, QStringLiteral("z"));
    Crt->WriteLn(QStringLiteral("w"));
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("xy"), clRed);
    ref.Text(2, 0, QStringLiteral("z"), clLime);
    ref.Text(0, 1, QStringLiteral("w"), clLime);
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
}

TEST_F(CrtTest, ColourChangeErasesAndHomesTheCursor) {
    Cells(10, 5);
    Crt->WriteLn(QStringLiteral("abc"));
    Crt->Write(QStringLiteral("d"));
    const int invalidations = Crt->InvalidationCount();
    Crt->SetColor(clNavy);
    EXPECT_TRUE(PixelsAre(Crt->Buffer(), [](int, int) { return clNavy; }));
    EXPECT_EQ(Crt->CursorX(), 0);
    EXPECT_EQ(Crt->CursorY(), 0);
    EXPECT_EQ(Crt->InvalidationCount(), invalidations + 1);
}

TEST_F(CrtTest, TextColoursChangeOnlyLaterOutput) {
    Cells(10, 5);
    Crt->Write(QStringLiteral("ab"));
    const QImage before = Crt->Buffer().Image();
    const int invalidations = Crt->InvalidationCount();
    Crt->SetColorBack(clBlue);
    Crt->SetColorText(clYellow);
    EXPECT_EQ(Crt->Buffer().Image(), before);
    EXPECT_EQ(Crt->InvalidationCount(), invalidations);
    Crt->Write(QStringLiteral("c"));
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("ab"));
    ref.Text(2, 0, QStringLiteral("c"), clYellow, clBlue);
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
}

TEST_F(CrtTest, FontChangeKeepsThePictureAndTheCursorCells) {
    Cells(20, 4);
    Crt->WriteLn(QStringLiteral("first"));
    Crt->Write(QStringLiteral("ab"));
    TBitmap expected(Crt->Buffer().Width(), Crt->Buffer().Height());
    expected.Canvas().Draw(0, 0, Crt->Buffer());

    TFontSpec larger = ConsoleFont();
    larger.SetSize(14);
    Crt->SetFont(larger);
    EXPECT_TRUE(
        PixelsAre(Crt->Buffer(), [&](int x, int y) { return expected.Canvas().Pixel(x, y); }));
    EXPECT_EQ(Crt->CursorX(), 2);
    EXPECT_EQ(Crt->CursorY(), 1);
    ASSERT_GT(Crt->CharWidth(), GetTextMetrics(ConsoleFont()).tmAveCharWidth);

    // Later output lands on the new cells.
    Crt->Write(QStringLiteral("c"));
    expected.Canvas().Font = larger;
    expected.Canvas().Font.Color = clSilver;
    expected.Canvas().Brush = {clBlack, bsSolid};
    expected.Canvas().TextOut(2 * Crt->CharWidth() + 3, Crt->LineHeight() + 4, QStringLiteral("c"));
    EXPECT_TRUE(
        PixelsAre(Crt->Buffer(), [&](int x, int y) { return expected.Canvas().Pixel(x, y); }));
}

TEST_F(CrtTest, OutputBelowTheLastRowIsNotShown) {
    Cells(10, 2);
    for (const char* line : {"one", "two", "three", "four"})
        Crt->WriteLn(QString::fromUtf8(line));
    TReferencePicture ref(*Crt);
    ref.Text(0, 0, QStringLiteral("one"));
    ref.Text(0, 1, QStringLiteral("two"));
    EXPECT_TRUE(ShowsPicture(*Crt, ref));
    EXPECT_EQ(Crt->CursorY(), 4);
}

// ---- invalidation

struct TOperationCase {
    const char* Name;
    void (*Run)(TqbCrt&);
    int Invalidations;
};

class CrtInvalidationTest : public CrtTest, public ::testing::WithParamInterface<TOperationCase> {};

TEST_P(CrtInvalidationTest, InvalidatesOncePerOperationThatDraws) {
    Cells(10, 5);
    const int before = Crt->InvalidationCount();
    GetParam().Run(*Crt);
    EXPECT_EQ(Crt->InvalidationCount() - before, GetParam().Invalidations);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CrtInvalidationTest,
    ::testing::Values(
        TOperationCase{"Write", [](TqbCrt& c) { c.Write(QStringLiteral("abc")); }, 1},
        TOperationCase{"WriteOverThreeRows",
                       [](TqbCrt& c) { c.Write(QStringLiteral("0123456789abcdefghij\rxy")); }, 1},
        TOperationCase{"WriteLn", [](TqbCrt& c) { c.WriteLn(QStringLiteral("abc")); }, 1},
        TOperationCase{"WriteLnColor",
                       [](TqbCrt& c) { c.WriteLnColor(clRed, QStringLiteral("abc")); }, 1},
        TOperationCase{"DrawRule", [](TqbCrt& c) { c.DrawRule(clGreen); }, 1},
        TOperationCase{"Clear", [](TqbCrt& c) { c.Clear(); }, 1},
        TOperationCase{"EmptyWrite", [](TqbCrt& c) { c.Write(QString()); }, 0},
        TOperationCase{"EmptyWriteLn", [](TqbCrt& c) { c.WriteLn(QString()); }, 0},
        TOperationCase{"SetColorText", [](TqbCrt& c) { c.SetColorText(clRed); }, 0},
        TOperationCase{"SetCursorY", [](TqbCrt& c) { c.SetCursorY(9); }, 0}),
    RowName);

// The plain console keeps only its picture: at a new ratio it starts again in its colour, and
// output goes on at the cursor, drawn with the device's pixels.
TEST_F(CrtTest, ANewDeviceRatioStartsThePictureAgainAndKeepsTheCursor) {
    SetUpConsole(*Crt, 200, 60);
    Crt->Write(QStringLiteral("ab"));
    Crt->SetDeviceRatio(2);
    EXPECT_EQ(Crt->Buffer().Ratio(), 2);
    EXPECT_TRUE(PixelsAre(Crt->Buffer(), [](int, int) { return clBlack; }));
    Crt->Write(QStringLiteral("cd"));
    TReferencePicture ref(*Crt);
    ref.Text(2, 0, QStringLiteral("cd"));
    EXPECT_EQ(Crt->Buffer().Image(), ref.Picture().Image());
}

TEST_F(CrtTest, PaintingShowsTheBufferAndNothingElse) {
    Cells(30, 3);
    Crt->WriteLnColor(clWhite, QStringLiteral("IP 검색을 시작합니다."));
    Crt->DrawRule(clGreen);
    const QImage shown = Crt->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, Crt->Buffer().Image());
}

// ---- consoles narrower than one cell

class CrtNarrowTest : public CrtTest, public ::testing::WithParamInterface<bool> {};

// Such a console writes one character per row instead of making no progress.
TEST_P(CrtNarrowTest, WritesOneCharacterPerRow) {
    const bool fontChangedLast = GetParam();
    SetUpConsole(*Crt, 916, 90);
    if (fontChangedLast) {
        Crt->SetBounds(0, 0, 2, 90);
        Crt->SetFont(ConsoleFont());
    } else {
        Crt->SetBounds(0, 0, 5, 90);
    }
    ASSERT_LT(Crt->Columns(), 1);
    Crt->Write(QStringLiteral("ab가\rc"));
    EXPECT_EQ(Crt->CursorX(), 1);
    EXPECT_EQ(Crt->CursorY(), 4);
    Crt->DrawRule(clGreen);
    EXPECT_EQ(Crt->CursorY(), 5);
}

INSTANTIATE_TEST_SUITE_P(Margins, CrtNarrowTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "AfterFontChange" : "AfterResize";
});

} // namespace
