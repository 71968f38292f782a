// The canvas on images of more than one device pixel per window pixel.
#include "platform/draw/Canvas.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

namespace {

TColor DevicePixel(const TBitmap& bitmap, int x, int y) {
    return FromQRgb(bitmap.Image().pixel(x, y));
}

TEST(CanvasRatio, ABitmapHoldsItsSizeInDevicePixels) {
    TBitmap bitmap(10, 4, 1.5);
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(bitmap.Image().width(), 15);
    EXPECT_EQ(bitmap.Image().height(), 6);
    bitmap.SetRatio(2);
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(bitmap.Image().size(), QSize(20, 8));
}

// A rectangle keeps its window pixels: at twice the resolution it covers the device pixels from
// twice its left and top edge up to twice its right and bottom ones.
TEST(CanvasRatio, ARectangleCoversItsWindowPixelsScaled) {
    TBitmap bitmap(6, 4, 2);
    Fill(bitmap, clWhite);
    bitmap.Canvas().Brush = {clRed, bsSolid};
    bitmap.Canvas().FillRect(Rect(1, 1, 3, 2));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
            EXPECT_EQ(DevicePixel(bitmap, x, y), inside ? clRed : clWhite) << x << "," << y;
        }
}

// At 1.5 a window pixel takes one or two device columns; neighbours neither overlap nor leave
// a gap.
TEST(CanvasRatio, WindowPixelsTileTheDeviceRowAtOneAndAHalf) {
    TBitmap bitmap(10, 1, 1.5);
    Fill(bitmap, clWhite);
    for (int x = 0; x < 10; ++x)
        bitmap.Canvas().SetPixel(x, 0, x % 2 ? clRed : clBlue);
    int changes = 0;
    for (int x = 0; x < 15; ++x) {
        EXPECT_NE(DevicePixel(bitmap, x, 0), clWhite) << x;
        changes += x > 0 && DevicePixel(bitmap, x, 0) != DevicePixel(bitmap, x - 1, 0);
    }
    EXPECT_EQ(changes, 9);
}

TEST(CanvasRatio, ALineIsAsWideAsAWindowPixel) {
    TBitmap bitmap(6, 3, 2);
    Fill(bitmap, clWhite);
    bitmap.Canvas().Pen = {clBlack, psSolid};
    bitmap.Canvas().MoveTo(0, 1);
    bitmap.Canvas().LineTo(4, 1);
    EXPECT_EQ(CountPixels(bitmap, clBlack, Rect(0, 0, 6, 3)), 4);
    for (int x = 0; x < 8; ++x)
        for (int y : {2, 3})
            EXPECT_EQ(DevicePixel(bitmap, x, y), clBlack) << x << "," << y;
    EXPECT_EQ(DevicePixel(bitmap, 8, 2), clWhite);
}

// A copy between bitmaps of one ratio keeps every device pixel; from a plain bitmap each pixel
// becomes a block.
TEST(CanvasRatio, CopiesGoByDevicePixels) {
    TBitmap source(2, 2, 2);
    Fill(source, clWhite);
    source.Image().setPixel(1, 1, ToQRgb(clRed));
    TBitmap target(4, 4, 2);
    Fill(target, clWhite);
    target.Canvas().Draw(1, 1, source);
    EXPECT_EQ(DevicePixel(target, 3, 3), clRed);
    EXPECT_EQ(DevicePixel(target, 2, 2), clWhite);

    TBitmap plain(2, 2);
    Fill(plain, clWhite);
    plain.Canvas().SetPixel(1, 1, clRed);
    target.Canvas().Draw(0, 0, plain);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(DevicePixel(target, x, y), clRed) << x << "," << y;
}

// Text of an outline face at twice the resolution uses the device's pixels: some 2 x 2 block of
// its ink is not of one colour.
TEST(CanvasRatio, TextIsDrawnWithTheDevicesPixels) {
    TestApp();
    TBitmap bitmap(60, 16, 2);
    Fill(bitmap, clWhite);
    bitmap.Canvas().Font = TFontSpec::Of(QStringLiteral("굴림체"), 9);
    bitmap.Canvas().Font.Color = clBlack;
    bitmap.Canvas().TextOut(1, 1, QStringLiteral("Scan 검색"));
    int mixed = 0;
    for (int y = 0; y < 32; y += 2)
        for (int x = 0; x < 120; x += 2)
            mixed += DevicePixel(bitmap, x, y) != DevicePixel(bitmap, x + 1, y) ||
                     DevicePixel(bitmap, x, y) != DevicePixel(bitmap, x, y + 1) ||
                     DevicePixel(bitmap, x, y) != DevicePixel(bitmap, x + 1, y + 1);
    EXPECT_GT(mixed, 10);
}

} // namespace
