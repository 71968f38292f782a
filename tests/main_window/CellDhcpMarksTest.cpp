// The DHCP marks of a free cell read back from its pixels, at one and at two device pixels per
// window pixel: the pattern of each state, crisp at both, and the suggested cell's bar.
#include "main_window/ResultCellPaint.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const TRect Cell = Rect(0, 0, 60, 32);
// The second line's area: a free cell's number is on the first.
const TRect Lower = Rect(0, 15, 60, 32);

std::unique_ptr<TBitmap> Painted(const char* text, TCellMarks marks, double ratio) {
    TestApp();
    auto bitmap = std::make_unique<TBitmap>(60, 32, ratio);
    bitmap->Canvas().Font = TFontSpec{};
    PaintResultCell(bitmap->Canvas(), Cell, text, marks);
    return bitmap;
}

// Device pixels of one colour within a window-pixel area.
int DevicePixels(const TBitmap& bitmap, TColor color, const TRect& area) {
    const QImage& image = bitmap.Image();
    const double ratio = bitmap.Ratio();
    const QRgb want = ToQRgb(color);
    int n = 0;
    for (int y = int(area.Top * ratio); y < int(area.Bottom * ratio); ++y)
        for (int x = int(area.Left * ratio); x < int(area.Right * ratio); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

struct THatchCase {
    const char* Name;
    TDhcpState State;
    int LowerHatchPixels; // window pixels of the 60 x 17 lower area
    bool Rising;          // (1, 17) lies on a "/" line
    bool Falling;         // (5, 17) lies on a "\" line
};

class CellDhcpHatchTest : public testing::TestWithParam<std::tuple<THatchCase, double>> {};

} // namespace

TEST_P(CellDhcpHatchTest, EachStateHasItsPattern) {
    const auto& [c, ratio] = GetParam();
    const auto painted = Painted("17", {.Dhcp = c.State}, ratio);
    const int perPixel = int(ratio * ratio);
    EXPECT_EQ(DevicePixels(*painted, CellDhcpHatchColor, Lower), c.LowerHatchPixels * perPixel);
    // Crisp: every other device pixel of the area is the free colour, none a blend.
    EXPECT_EQ(DevicePixels(*painted, CellFreeColor, Lower),
              (60 * 17 - c.LowerHatchPixels) * perPixel);
    EXPECT_EQ(painted->Canvas().Pixel(1, 17) == CellDhcpHatchColor, c.Rising);
    EXPECT_EQ(painted->Canvas().Pixel(5, 17) == CellDhcpHatchColor, c.Falling);
}

std::string HatchRowName(const testing::TestParamInfo<std::tuple<THatchCase, double>>& info) {
    return std::string(std::get<0>(info.param).Name) + "_at" +
           std::to_string(int(std::get<1>(info.param) * 10));
}

// 10 pixels of each line direction per row of 60; a reservation's two directions meet on every
// third row (15, 18, ... 30), 10 times each.
INSTANTIATE_TEST_SUITE_P(
    States, CellDhcpHatchTest,
    testing::Combine(testing::Values(THatchCase{"ReallyFree", TDhcpState::None, 0, false, false},
                                     THatchCase{"Pool", TDhcpState::Pool, 170, true, false},
                                     THatchCase{"Leased", TDhcpState::Leased, 170, false, true},
                                     THatchCase{"Reserved", TDhcpState::Reserved, 280, true, true}),
                     testing::Values(1.0, 2.0)),
    HatchRowName);

// Without colour the hatch stands out from the free cell by more than a third of the gray
// scale.
TEST(CellDhcpMarks, HatchReadsWithoutColour) {
    EXPECT_GT(qGray(ToQRgb(CellFreeColor)) - qGray(ToQRgb(CellDhcpHatchColor)), 85);
}

TEST(CellDhcpMarks, InUseAndEmptyCellsAreNeverHatched) {
    for (const char* text : {"*17", "*17,printer01", ""})
        EXPECT_EQ(DevicePixels(*Painted(text, {.Dhcp = TDhcpState::Reserved}, 2.0),
                               CellDhcpHatchColor, Cell),
                  0)
            << text;
}

// Rows 27 to 29, columns 2 to 57: 56 x 3 pixels; the cell's outer two rows and columns keep
// the free colour.
TEST(CellDhcpMarks, SuggestedCellHasABlackBarAlongItsBottom) {
    for (const double ratio : {1.0, 2.0}) {
        const auto painted = Painted("17", {.Suggested = true}, ratio);
        const int perPixel = int(ratio * ratio);
        EXPECT_EQ(DevicePixels(*painted, clBlack, Rect(2, 27, 58, 30)), 168 * perPixel) << ratio;
        EXPECT_EQ(DevicePixels(*painted, clBlack, Lower), 168 * perPixel) << ratio;
        EXPECT_EQ(DevicePixels(*painted, CellFreeColor, Rect(0, 30, 60, 32)), 120 * perPixel);
        EXPECT_EQ(
            DevicePixels(*Painted("*17", {.Suggested = true}, ratio), clBlack, Rect(2, 27, 58, 30)),
            0)
            << "in use: no bar";
    }
}
