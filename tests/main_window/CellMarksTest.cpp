#include "main_window/ResultCellPaint.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// The long side of the red triangle is black, so the mark keeps its shape in gray.
TEST(CellMarks, ConflictIsARedTriangleEdgedInBlackInTheTopRightCorner) {
    const auto painted = Painted("*17,printer01", {.Conflict = true});
    const TBitmap& cell = *painted;
    TCanvas& canvas = painted->Canvas();
    EXPECT_EQ(CountPixels(cell, clRed, Cell), 45); // 9 + 8 + ... + 0
    EXPECT_EQ(CountPixels(cell, clRed, Rect(0, 0, 200, 100)), 45) << "nothing outside the cell";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(canvas.Pixel(Cell.Right - 10 + i, Cell.Top + i), clBlack) << i;
    EXPECT_EQ(canvas.Pixel(Cell.Right - 1, Cell.Top), clRed);
    EXPECT_EQ(canvas.Pixel(Cell.Right - 9, Cell.Top), clRed);
    EXPECT_EQ(canvas.Pixel(Cell.Right - 11, Cell.Top), RGB(255, 128, 0));
    EXPECT_EQ(canvas.Pixel(Cell.Right - 2, Cell.Top + 9), RGB(255, 128, 0));
    EXPECT_EQ(canvas.Pixel(Cell.Right - 1, Cell.Top + 10), RGB(255, 128, 0));
    EXPECT_EQ(CountPixels(*Painted("*17", {}), clRed, Cell), 0);
    EXPECT_EQ(CountPixels(*Painted("17", {.Conflict = true}), clRed, Cell), 0) << "free: no mark";
}

int Gray(TColor color) {
    const QRgb rgb = ToQRgb(color);
    return qGray(rgb);
}

// Without colour (a gray screen, a colour-blind eye) each mark's edge stands out from the cell
// by more than half the gray scale, and the two marks are told apart by their corner.
TEST(CellMarks, MarksReadWithoutColour) {
    const int cellGray = Gray(CellInUseColor);
    const auto conflict = Painted("*17", {.Conflict = true});
    EXPECT_GT(std::abs(Gray(conflict->Canvas().Pixel(Cell.Right - 5, Cell.Top + 5)) - cellGray),
              128);
    const auto changed = Painted("*17", {.MacChanged = true});
    EXPECT_GT(std::abs(Gray(changed->Canvas().Pixel(Cell.Right - 1, Cell.Bottom - 1)) - cellGray),
              128);
    EXPECT_EQ(changed->Canvas().Pixel(Cell.Right - 1, Cell.Top), CellInUseColor);
    EXPECT_EQ(conflict->Canvas().Pixel(Cell.Right - 1, Cell.Bottom - 1), CellInUseColor);
}

// The black triangle of 7 + 6 + ... + 1 pixels; the name ends left of it.
TEST(CellMarks, ChangedMacIsABlackTriangleInTheBottomRightCorner) {
    const auto painted = Painted("*17,kitchen-speaker.lab", {.MacChanged = true});
    const TRect corner =
        Rect(Cell.Right - ChangedMarkSize, Cell.Bottom - ChangedMarkSize, Cell.Right, Cell.Bottom);
    EXPECT_EQ(CountPixels(*painted, clBlack, corner), 28);
    EXPECT_EQ(painted->Canvas().Pixel(Cell.Right - 7, Cell.Bottom - 1), clBlack);
    EXPECT_EQ(painted->Canvas().Pixel(Cell.Right - 1, Cell.Bottom - 7), clBlack);
    EXPECT_EQ(painted->Canvas().Pixel(Cell.Right - 2, Cell.Bottom - 7), CellInUseColor);
    const TRect besideMark = Rect(Cell.Right - ChangedMarkSize, Cell.Top + 15, Cell.Right,
                                  Cell.Bottom - ChangedMarkSize);
    EXPECT_EQ(CountPixels(*painted, clBlack, besideMark), 0);
    EXPECT_EQ(CountPixels(*Painted("17", {.MacChanged = true}), clBlack, Cell), 0)
        << "free: no mark";
}
