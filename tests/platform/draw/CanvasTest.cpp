/*
 * Draws lines, shapes and copies on a small bitmap and compares every pixel with a rule or a
 * listed set, which pins down which edge pixels each operation includes. The fixture fills the
 * bitmap with a background colour, and tests then set pen and brush on the shared canvas before
 * drawing. The copy tests first give each row its own colour, so a result pixel tells which source
 * row it came from. The last tests cover resizing and a bitmap without area.
 */
#include "platform/draw/Canvas.h"
#include "tests/TestApp.h"

#include "tests/RowName.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Background, pen and brush colours all differ, so a pixel's colour tells what painted it.
constexpr TColor Back = RGB(10, 20, 30);
constexpr TColor Ink = RGB(200, 0, 0);
constexpr TColor Paper = RGB(0, 0, 200);

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        Fill(Bitmap, Back);
    }
    TBitmap Bitmap{24, 16};
    // Refers into Bitmap and so must stay declared after it, since members are initialised in
    // declaration order.
    TCanvas& Canvas = Bitmap.Canvas();
};

// ---- lines

struct TLineCase {
    const char* Name;
    TPoint From;
    TPoint To;
    std::set<std::pair<int, int>> Pixels;
};

class LineTest : public CanvasTest, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(LineTest, CoversStartButNotEndPoint) {
    const TLineCase& c = GetParam();
    Canvas.Pen.Color = Ink;
    Canvas.MoveTo(c.From.X, c.From.Y);
    Canvas.LineTo(c.To.X, c.To.Y);
    // The pen rests on the end point although that pixel is not drawn; a following LineTo would
    // start by drawing it.
    EXPECT_EQ(Canvas.PenPos(), c.To);
    EXPECT_TRUE(PixelsAre(Bitmap, [&](int x, int y) {
        return c.Pixels.count({x, y}) ? Ink : Back;
    }));
}

// The end point is left out in either direction, so a line and its reverse cover different pixels:
// 2 to 6 gives columns 2 to 5, 6 to 2 gives 6 down to 3. Equal ends draw nothing. A start outside
// the bitmap is clipped, so -3 to 2 leaves columns 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(TLineCase{"Right", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
                      TLineCase{"Left", {6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
                      TLineCase{"Down", {4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
                      TLineCase{"Up", {4, 4}, {4, 1}, {{4, 4}, {4, 3}, {4, 2}}},
                      TLineCase{"Diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
                      TLineCase{"Point", {5, 5}, {5, 5}, {}},
                      TLineCase{"ClippedAtEdge", {-3, 0}, {2, 0}, {{0, 0}, {1, 0}}},
                      TLineCase{"AcrossWholeRow",
                                {0, 15},
                                {24, 15},
                                [] {
                                    std::set<std::pair<int, int>> s;
                                    // The line ends at column 24, one past the bitmap, which is
                                    // what gets the last column, 23, painted.
                                    for (int x = 0; x < 24; ++x)
                                        s.insert({x, 15});
                                    return s;
                                }()}),
    RowName);

TEST_F(CanvasTest, ClearPenDrawsNoLineButMovesThePen) {
    Canvas.Pen = {Ink, psClear};
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(10, 0);
    EXPECT_EQ(Canvas.PenPos(), (TPoint{10, 0}));
    EXPECT_TRUE(PixelsAre(Bitmap, [](int, int) { return Back; }));
}

// ---- rectangles

struct TRectCase {
    const char* Name;
    TPenStyle Pen;
    TBrushStyle Brush;
    // Zero selects Rectangle; any other value goes to RoundRect as both width and height of the
    // corner ellipse.
    int EllipseSize;
    // Expected colour of a pixel of the rectangle (2, 3)-(12, 8): its position from the
    // rectangle's top-left and the rectangle's size.
    TColor (*Expected)(int dx, int dy, int w, int h);
};

// Offsets count from zero, so in the 10 x 5 test rectangle the far edges are dx 9 and dy 4.
bool OnEdge(int dx, int dy, int w, int h) {
    return dx == 0 || dy == 0 || dx == w - 1 || dy == h - 1;
}
bool IsCorner(int dx, int dy, int w, int h) {
    return (dx == 0 || dx == w - 1) && (dy == 0 || dy == h - 1);
}

class RectangleTest : public CanvasTest, public ::testing::WithParamInterface<TRectCase> {};

TEST_P(RectangleTest, ExcludesRightAndBottomEdges) {
    const TRectCase& c = GetParam();
    // Covers columns 2 to 11 and rows 3 to 7, as right and bottom are exclusive.
    constexpr TRect r{2, 3, 12, 8};
    Canvas.Pen = {Ink, c.Pen};
    Canvas.Brush = {Paper, c.Brush};
    if (c.EllipseSize)
        Canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, c.EllipseSize, c.EllipseSize);
    else
        Canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    EXPECT_TRUE(PixelsAre(Bitmap, [&](int x, int y) {
        if (x < r.Left || y < r.Top || x >= r.Right || y >= r.Bottom)
            return Back;
        // Hands the row's rule an offset within the rectangle: pixel (11, 7) becomes dx 9, dy 4.
        return c.Expected(x - r.Left, y - r.Top, r.Width(), r.Height());
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, RectangleTest,
    ::testing::Values(
        TRectCase{"Filled", psSolid, bsSolid, 0,
                  [](int dx, int dy, int w, int h) { return OnEdge(dx, dy, w, h) ? Ink : Paper; }},
        TRectCase{"Outline", psSolid, bsClear, 0,
                  [](int dx, int dy, int w, int h) { return OnEdge(dx, dy, w, h) ? Ink : Back; }},
        // Without a pen the shape is one pixel smaller at the right and bottom.
        TRectCase{
            "NoPen", psClear, bsSolid, 0,
            [](int dx, int dy, int w, int h) { return dx < w - 1 && dy < h - 1 ? Paper : Back; }},
        // The 2 x 2 ellipse leaves the four corner pixels out; the outline runs diagonally
        // past them.
        TRectCase{"Round2x2", psSolid, bsSolid, 2,
                  [](int dx, int dy, int w, int h) {
                      if (IsCorner(dx, dy, w, h))
                          return Back;
                      return OnEdge(dx, dy, w, h) ? Ink : Paper;
                  }},
        TRectCase{"Round2x2Outline", psSolid, bsClear, 2,
                  [](int dx, int dy, int w, int h) {
                      if (IsCorner(dx, dy, w, h))
                          return Back;
                      return OnEdge(dx, dy, w, h) ? Ink : Back;
                  }}),
    RowName);

TEST_F(CanvasTest, LargerRoundRectIsSymmetricAndClosed) {
    Canvas.Pen.Color = Ink;
    Canvas.Brush.Color = Paper;
    // Covers columns 1 to 20 and rows 1 to 14, so column 1 mirrors column 20 and row 1 mirrors row
    // 14.
    Canvas.RoundRect(1, 1, 21, 15, 8, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // Mirror images across the rectangle's centre lines: x' = 21 - 1 - (x - 1).
            const int mx = 21 - x, my = 15 - y;
            // Columns 22 and 23 mirror to -1 and -2, outside the bitmap, and have no partner to
            // compare.
            if (mx >= 0 && mx < 24) {
                ASSERT_EQ(Canvas.Pixel(x, y), Canvas.Pixel(mx, y)) << x << "," << y;
            }
            if (my >= 0 && my < 16) {
                ASSERT_EQ(Canvas.Pixel(x, y), Canvas.Pixel(x, my)) << x << "," << y;
            }
        }
    EXPECT_EQ(Canvas.Pixel(1, 1), Back);   // corner cut
    EXPECT_EQ(Canvas.Pixel(11, 1), Ink);   // top edge
    EXPECT_EQ(Canvas.Pixel(1, 8), Ink);    // left edge
    EXPECT_EQ(Canvas.Pixel(11, 8), Paper); // inside
    // Every row of the shape is closed: its first and last shape pixels are outline.
    for (int y = 1; y < 15; ++y) {
        // -1 means no shape pixel seen yet. first is set once, last moves on with each further
        // hit.
        int first = -1, last = -1;
        for (int x = 0; x < 24; ++x)
            if (Canvas.Pixel(x, y) != Back) {
                last = x;
                if (first < 0)
                    first = x;
            }
        EXPECT_EQ(Canvas.Pixel(first, y), Ink) << y;
        EXPECT_EQ(Canvas.Pixel(last, y), Ink) << y;
    }
}

TEST_F(CanvasTest, FillRectExcludesRightAndBottomAndIgnoresPen) {
    // The pen gets a colour of its own so that an outline, if one were drawn, would show.
    Canvas.Pen.Color = Ink;
    Canvas.Brush.Color = Paper;
    Canvas.FillRect(Rect(3, 2, 7, 5));
    EXPECT_TRUE(PixelsAre(
        Bitmap, [](int x, int y) { return x >= 3 && x < 7 && y >= 2 && y < 5 ? Paper : Back; }));
}

TEST_F(CanvasTest, PolygonIsFilledAndOutlined) {
    // The corner mark of a button 46 pixels wide, on a wider bitmap.
    TBitmap wide(46, 14);
    Fill(wide, Back);
    wide.Canvas().Pen.Color = Ink;
    wide.Canvas().Brush.Color = Paper;
    // Only three corners are given; the side from (42, 10) back to (35, 3) has to be closed by the
    // call.
    wide.Canvas().Polygon({{35, 3}, {42, 3}, {42, 10}});
    EXPECT_TRUE(PixelsAre(wide, [](int x, int y) {
        // Unlike a rectangle, the polygon includes its right and bottom corner pixels. The slanted
        // side moves one column per row, so row 3 spans columns 35 to 42 and row 10 is the single
        // pixel 42.
        const bool inTriangle = y >= 3 && y <= 10 && x <= 42 && x >= 35 + (y - 3);
        if (!inTriangle)
            return Back;
        const bool outline = y == 3 || x == 42 || x == 35 + (y - 3);
        return outline ? Ink : Paper;
    }));
}

// ---- copies

class CopyTest : public CanvasTest {
protected:
    // Row y of the bitmap in a colour of its own.
    static TColor RowColor(int y) { return RGB(y * 10, 100, 0); }
    // The base set-up must come first, as its fill would wipe the rows. Each line runs to Width(),
    // which is exclusive, so the last column is covered too.
    void SetUp() override {
        CanvasTest::SetUp();
        for (int y = 0; y < Bitmap.Height(); ++y) {
            Canvas.Pen.Color = RowColor(y);
            Canvas.MoveTo(0, y);
            Canvas.LineTo(Bitmap.Width(), y);
        }
    }
};

TEST_F(CopyTest, OverlappingCopyUpReadsSourceFirst) {
    const int w = Bitmap.Width(), h = Bitmap.Height();
    Canvas.CopyRect(Rect(0, 0, w, h - 3), Canvas, Rect(0, 3, w, h));
    // Row 0 shows old row 3 and row 12 shows old row 15; the bottom three rows lie outside the
    // target and keep their colour.
    EXPECT_TRUE(PixelsAre(Bitmap, [&](int, int y) { return RowColor(y < h - 3 ? y + 3 : y); }));
}

TEST_F(CopyTest, OverlappingCopyDownReadsSourceFirst) {
    const int w = Bitmap.Width(), h = Bitmap.Height();
    Canvas.CopyRect(Rect(0, 3, w, h), Canvas, Rect(0, 0, w, h - 3));
    // Copying row by row from the top within one image would fail here: row 3 would get row 0, and
    // row 6 would then read that copy instead of the old row 3.
    EXPECT_TRUE(PixelsAre(Bitmap, [&](int, int y) { return RowColor(y >= 3 ? y - 3 : y); }));
}

TEST_F(CopyTest, BitBltCopiesOneBlockAndClipsAtTheEdges) {
    TBitmap target(8, 8);
    Fill(target, Back);
    // Source rows 2..5 land on target rows 5..7; the part beyond the target is dropped.
    target.Canvas().BitBlt(6, 5, 4, 4, Canvas, 1, 2);
    // Of the 4 x 4 block at (6, 5) only columns 6 and 7 and rows 5 to 7 fit. Target row 5 holds
    // source row 2, hence y - 3.
    EXPECT_TRUE(
        PixelsAre(target, [](int x, int y) { return x >= 6 && y >= 5 ? RowColor(y - 3) : Back; }));
}

TEST_F(CopyTest, DrawPlacesTheWholeBitmap) {
    TBitmap target(30, 20);
    Fill(target, Back);
    target.Canvas().Draw(2, 1, Bitmap);
    EXPECT_TRUE(PixelsAre(target, [&](int x, int y) {
        const bool inside = x >= 2 && x < 2 + Bitmap.Width() && y >= 1 && y < 1 + Bitmap.Height();
        return inside ? RowColor(y - 1) : Back;
    }));
}

TEST_F(CopyTest, StretchBltWidensAStripAndCopyRectStretchesOnUnequalSizes) {
    TBitmap strip(1, 3);
    for (int y = 0; y < 3; ++y)
        strip.Canvas().SetPixel(0, y, RowColor(y + 1));
    TBitmap target(10, 9);
    Fill(target, Back);
    // One column is widened to eight at unchanged height, while the CopyRect below stretches both
    // ways, to 10 x 6.
    target.Canvas().StretchBlt(Rect(1, 0, 9, 3), strip.Canvas(), Rect(0, 0, 1, 3));
    target.Canvas().CopyRect(Rect(0, 3, 10, 9), strip.Canvas(), Rect(0, 0, 1, 3));
    EXPECT_TRUE(PixelsAre(target, [](int x, int y) {
        if (y < 3)
            return x >= 1 && x < 9 ? RowColor(y + 1) : Back;
        // Rows 3 and 4 give colour 1, rows 5 and 6 colour 2, rows 7 and 8 colour 3.
        return RowColor((y - 3) / 2 + 1); // each source row doubled
    }));
}

// ---- bitmap

TEST_F(CanvasTest, ResizeKeepsThePictureAndFillsNewAreaWithTheBrushColour) {
    // Marks the old last pixel, so a picture that was shifted or scaled by the resize would be
    // noticed.
    Canvas.SetPixel(23, 15, Ink);
    // Must be set before the resize, because the added columns and rows take the brush colour at
    // that time.
    Canvas.Brush.Color = Paper;
    Bitmap.SetWidth(30);
    Bitmap.SetHeight(20);
    EXPECT_EQ(Bitmap.Width(), 30);
    EXPECT_EQ(Bitmap.Height(), 20);
    EXPECT_TRUE(PixelsAre(Bitmap, [](int x, int y) {
        if (x == 23 && y == 15)
            return Ink;
        return x < 24 && y < 16 ? Back : Paper;
    }));
}

TEST_F(CanvasTest, EmptyBitmapKeepsItsSidesAndDrawsNothing) {
    TBitmap empty;
    empty.SetWidth(50);
    EXPECT_EQ(empty.Width(), 50);
    EXPECT_EQ(empty.Height(), 0);
    // With a height of zero there is nothing to draw on, and these calls must still return
    // normally.
    empty.Canvas().Rectangle(0, 0, 10, 10);
    empty.Canvas().TextOut(0, 0, QStringLiteral("x"));
    empty.Canvas().CopyRect(Rect(0, 0, 5, 5), Canvas, Rect(0, 0, 5, 5));
    empty.SetHeight(4);
    // The width set while the bitmap had no height is remembered and takes effect once a height is
    // given.
    EXPECT_EQ(empty.Image().size(), QSize(50, 4));
}

} // namespace
