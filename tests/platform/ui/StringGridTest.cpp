/*
 * Exercises the grid widget through its public calls and through synthetic Qt mouse and key
 * events. A fixture builds a 15 by 17 grid whose draw handler floods cells with Ink, so pixels of
 * other colours come from the grid itself. Clicks counts the OnClick calls; the event tests read
 * it with Col and Row to tell a reported cell from an ignored event. The painting tests compare
 * whole bitmaps pixel by pixel.
 */
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr TColor Paper = RGB(232, 232, 232);
constexpr TColor Ink = RGB(20, 40, 60);

// The result grid's shape in its 916 x 562 place, each cell painted in one colour.
class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.setGeometry(0, 0, 916, 562);
        // Columns are 60 wide plus a 1 pixel line, rows 32 plus 1, so 15 * 61 = 915 and 17 * 33 =
        // 561: the grid fills its place with one pixel to spare each way.
        Grid.SetShape(15, 17, 60, 32);
        Grid.SetColor(Paper);
        // The handler ignores the draw state, so a focused cell gets the same flood as the others
        // and the focus mark has to come from the grid.
        Grid.OnDrawCell = [this](TCanvas& canvas, int, int, const TRect& rect, TGridDrawState) {
            canvas.Brush.Color = Ink;
            canvas.FillRect(rect);
        };
        Grid.OnClick = [this] { ++Clicks; };
    }

    void Click(int x, int y) { QTest::mouseClick(&Grid, Qt::LeftButton, {}, QPoint(x, y)); }

    // Members are built in declaration order and destroyed in reverse, and a Qt widget needs the
    // application object first, so this stays above Grid.
    TApplicationFirst AppFirst;
    TStringGrid Grid;
    int Clicks = 0;
};

struct TCellCase {
    const char* Name;
    int Col;
    int Row;
    TRect Rect;
};

class CellRectTest : public StringGridTest, public ::testing::WithParamInterface<TCellCase> {};

// A cell's rectangle and the cell under a point of it agree; the lines between are no cell's.
TEST_P(CellRectTest, PointsOfTheRectangleAreInTheCell) {
    const TCellCase& c = GetParam();
    EXPECT_EQ(Grid.CellRect(c.Col, c.Row), c.Rect);
    int col = -1;
    int row = -1;
    // Right and Bottom are exclusive, hence the - 1. For TopRight the two probes are (854, 31) and
    // (913, 0), opposite corners of the cell.
    ASSERT_TRUE(Grid.MouseToCell(c.Rect.Left, c.Rect.Bottom - 1, col, row));
    EXPECT_EQ(col, c.Col);
    EXPECT_EQ(row, c.Row);
    ASSERT_TRUE(Grid.MouseToCell(c.Rect.Right - 1, c.Rect.Top, col, row));
    EXPECT_EQ(col, c.Col);
    EXPECT_EQ(row, c.Row);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellRectTest,
                         ::testing::Values(TCellCase{"TopLeft", 0, 0, Rect(0, 0, 60, 32)},
                                           TCellCase{"TopRight", 14, 0, Rect(854, 0, 914, 32)},
                                           TCellCase{"SecondRow", 0, 1, Rect(0, 33, 60, 65)},
                                           TCellCase{"BottomRight", 14, 16,
                                                     Rect(854, 528, 914, 560)}),
                         RowName);

TEST_F(StringGridTest, CellsWithOnePixelLinesFitWithoutScrolling) {
    TBitmap picture;
    Grid.PaintTo(picture);
    ASSERT_EQ(picture.Width(), 916);
    ASSERT_EQ(picture.Height(), 562);
    EXPECT_TRUE(PixelsAre(picture, [](int x, int y) {
        if (x >= 915 || y >= 561)
            return Paper; // what is left beyond the last line
        // A line is the last pixel of a 61 by 33 step: x = 60, 121 and so on up to 914, y = 32 up
        // to 560.
        if (x % 61 == 60 || y % 33 == 32)
            return clSilver;
        return Ink;
    }));
}

TEST_F(StringGridTest, FocusFrameOnlyWhileFocused) {
    Grid.show();
    Grid.activateWindow();
    Grid.SetCurrent(2, 1);
    TBitmap unfocused;
    Grid.PaintTo(unfocused);
    EXPECT_EQ(CountPixels(unfocused, Ink ^ 0xFFFFFF, Rect(0, 0, 916, 562)), 0);

    Grid.setFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid.hasFocus(); }));
    TBitmap focused;
    Grid.PaintTo(focused);
    const TRect cell = Grid.CellRect(2, 1);
    // The frame inverts alternate pixels of the cell's border. Cell (2, 1) starts at (122, 33):
    // the sum is odd, so that corner stays Ink and (123, 33) is inverted. Elsewhere the picture
    // must equal the unfocused one.
    EXPECT_TRUE(PixelsAre(focused, [&](int x, int y) {
        const bool edge =
            x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom &&
            (x == cell.Left || x == cell.Right - 1 || y == cell.Top || y == cell.Bottom - 1);
        if (edge && (x + y) % 2 == 0)
            return Ink ^ 0xFFFFFF;
        return unfocused.Canvas().Pixel(x, y);
    }));
    Grid.hide();
}

TEST_F(StringGridTest, EveryClickOnACellIsReported) {
    Click(61 * 3 + 5, 33 * 2 + 5);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Row(), 2);
    Click(61 * 3 + 30, 33 * 2 + 30); // the same cell again
    EXPECT_EQ(Clicks, 2);
    Click(915, 10); // beyond the last column
    Click(10, 561); // below the last row
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Grid.Col(), 3);
}

struct TKeyMove {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int FromCol;
    int FromRow;
    int ToCol;
    int ToRow;
};

class GridKeyTest : public StringGridTest, public ::testing::WithParamInterface<TKeyMove> {};

// The count starts at 0 and SetCurrent runs first, so an expected 1 also means that SetCurrent
// itself raises no click.
TEST_P(GridKeyTest, KeyboardMovesTheCurrentCell) {
    const TKeyMove& m = GetParam();
    Grid.SetCurrent(m.FromCol, m.FromRow);
    QTest::keyClick(&Grid, m.Key, m.Modifiers);
    EXPECT_EQ(Grid.Col(), m.ToCol);
    EXPECT_EQ(Grid.Row(), m.ToRow);
    // A key that cannot move the cell raises no click.
    EXPECT_EQ(Clicks, (m.ToCol != m.FromCol || m.ToRow != m.FromRow) ? 1 : 0);
}

// With 17 rows in view at once, PageDown goes from row 5 to 16 and PageUp to 0. Home and End keep
// the row unless Ctrl is held.
INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyTest,
    ::testing::Values(TKeyMove{"Right", Qt::Key_Right, {}, 0, 0, 1, 0},
                      TKeyMove{"RightAtEdge", Qt::Key_Right, {}, 14, 3, 14, 3},
                      TKeyMove{"LeftAtEdge", Qt::Key_Left, {}, 0, 3, 0, 3},
                      TKeyMove{"Down", Qt::Key_Down, {}, 4, 15, 4, 16},
                      TKeyMove{"DownAtEdge", Qt::Key_Down, {}, 4, 16, 4, 16},
                      TKeyMove{"Up", Qt::Key_Up, {}, 4, 1, 4, 0},
                      TKeyMove{"Home", Qt::Key_Home, {}, 9, 5, 0, 5},
                      TKeyMove{"End", Qt::Key_End, {}, 9, 5, 14, 5},
                      TKeyMove{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, 9, 5, 0, 0},
                      TKeyMove{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, 9, 5, 14, 16},
                      TKeyMove{"PageDown", Qt::Key_PageDown, {}, 9, 5, 9, 16},
                      TKeyMove{"PageUp", Qt::Key_PageUp, {}, 9, 5, 9, 0}),
    RowName);

} // namespace
