#include "platform/draw/KeyRegion.h"

#include <QRegion>
#include <gtest/gtest.h>

namespace {

constexpr TColor Key = RGB(26, 8, 51);

TEST(RegionWithoutColor, HoldsExactlyThePixelsNotOfTheKey) {
    TBitmap picture(6, 5);
    picture.Canvas().Brush.Color = clBlue;
    picture.Canvas().FillRect(Rect(0, 0, 6, 5));
    // Rounded top corners and a hole in the middle row.
    for (const TPoint p :
         {TPoint{0, 0}, TPoint{1, 0}, TPoint{0, 1}, TPoint{5, 0}, TPoint{3, 2}, TPoint{5, 4}})
        picture.Canvas().SetPixel(p.X, p.Y, Key);
    picture.Canvas().SetPixel(2, 3, RGB(26, 8, 52)); // near the key is not the key
    const QRegion region = RegionWithoutColor(picture, Key);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(region.contains(QPoint(x, y)), picture.Canvas().Pixel(x, y) != Key)
                << x << "," << y;
    EXPECT_FALSE(region.contains(QPoint(6, 0)));
    EXPECT_FALSE(region.contains(QPoint(0, 5)));
}

} // namespace
