/*
 * Paints a single result cell onto an off-screen bitmap and reads pixels back to pin down what the
 * marks change. Painted draws, Background samples the fill, and the tests compare exact colours.
 * The cell's text decides its state, and a mark shows only in the state it belongs to:
 * RecentlyUsed on a free cell, Conflict on one in use.
 */
#include "main_window/ResultCellPaint.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

namespace {

// The grid's place for host 17, column 1 of row 1: 60 by 32 pixels, with the right and bottom
// edges exclusive.
const TRect Cell = Rect(61, 33, 121, 65);

std::unique_ptr<TBitmap> Painted(const char* text, TCellMarks marks) {
    TestApp();
    auto bitmap = std::make_unique<TBitmap>(200, 100);
    bitmap->Canvas().Font = TFontSpec{};
    PaintResultCell(bitmap->Canvas(), Cell, text, marks);
    return bitmap;
}

// A spot of the cell that no text reaches.
TColor Background(const std::unique_ptr<TBitmap>& bitmap) {
    return bitmap->Canvas().Pixel(Cell.Left + 40, Cell.Bottom - 3);
}

} // namespace

TEST(CellMarks, RecentlyUsedFreeCellIsPalerThanFree) {
    EXPECT_EQ(Background(Painted("17", {.RecentlyUsed = true})), RGB(215, 255, 208));
    EXPECT_EQ(Background(Painted("17", {})), RGB(175, 255, 162));
    // The other states keep their colours whatever the marks say.
    EXPECT_EQ(Background(Painted("*17", {.RecentlyUsed = true})), RGB(255, 128, 0));
    EXPECT_EQ(Background(Painted("", {.RecentlyUsed = true})), RGB(232, 232, 232));
}

TEST(CellMarks, ConflictIsARedTriangleInTheTopRightCorner) {
    const auto painted = Painted("*17,printer01", {.Conflict = true});
    const TBitmap& cell = *painted;
    TCanvas& canvas = painted->Canvas();
    EXPECT_EQ(CountPixels(cell, clRed, Cell), 55); // 10 + 9 + ... + 1
    EXPECT_EQ(CountPixels(cell, clRed, Rect(0, 0, 200, 100)), 55) << "nothing outside the cell";
    EXPECT_EQ(canvas.Pixel(Cell.Right - 1, Cell.Top), clRed);
    // The top row is red from x = 111 to 120 and each row below loses its leftmost pixel, so the
    // tenth row, Cell.Top + 9, keeps only x = 120.
    EXPECT_EQ(canvas.Pixel(Cell.Right - 10, Cell.Top), clRed);
    EXPECT_EQ(canvas.Pixel(Cell.Right - 11, Cell.Top), RGB(255, 128, 0));
    EXPECT_EQ(canvas.Pixel(Cell.Right - 1, Cell.Top + 9), clRed);
    EXPECT_EQ(canvas.Pixel(Cell.Right - 2, Cell.Top + 9), RGB(255, 128, 0));
    EXPECT_EQ(canvas.Pixel(Cell.Right - 1, Cell.Top + 10), RGB(255, 128, 0));
    EXPECT_EQ(CountPixels(*Painted("*17", {}), clRed, Cell), 0);
    EXPECT_EQ(CountPixels(*Painted("17", {.Conflict = true}), clRed, Cell), 0) << "free: no mark";
}
