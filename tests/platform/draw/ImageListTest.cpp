/*
 * Checks that TImageList draws its images with or without a key colour, and that it picks the
 * right picture for a canvas's resolution. The fixture draws a small picture of key and ink; the
 * tests add it to a list, draw it onto a canvas and read pixels back. Tests of higher resolutions
 * also attach a finer picture to the same index and count device pixels.
 */
#include "platform/draw/ImageList.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Key = RGB(255, 0, 255);
constexpr TColor Ink = RGB(10, 20, 30);

// A 4 x 2 picture: the left column key-coloured, the rest ink.
void DrawPicture(TBitmap& picture) {
    // The ink covers the whole picture first and the key column is painted over it, so the order
    // of the two fills matters.
    picture.SetSize(4, 2);
    picture.Canvas().Brush.Color = Ink;
    picture.Canvas().FillRect(Rect(0, 0, 4, 2));
    picture.Canvas().Brush.Color = Key;
    picture.Canvas().FillRect(Rect(0, 0, 1, 2));
}

// Picture is drawn before each test; Fine stays empty until a test passes it to DrawFinePicture.
class ImageList : public ::testing::Test {
protected:
    void SetUp() override { DrawPicture(Picture); }
    TBitmap Picture;
    TBitmap Fine;
};

TEST_F(ImageList, MaskedImageLeavesItsKeyPixelsAlone) {
    TImageList list(4, 2);
    EXPECT_EQ(list.Add(Picture), 0);
    EXPECT_EQ(list.AddMasked(Picture, Key), 1);
    TBitmap target(6, 2);
    target.Canvas().Brush.Color = clGreen;
    target.Canvas().FillRect(Rect(0, 0, 6, 2));
    // Drawn at x = 2, so the key column falls on target column 2 and the ink begins at 3.
    list.Draw(target.Canvas(), 2, 0, 1);
    EXPECT_EQ(target.Canvas().Pixel(2, 1), clGreen);
    EXPECT_EQ(target.Canvas().Pixel(3, 1), Ink);
    // The unmasked image goes over the same place second; drawn first, it would leave key colour
    // where the masked one has to show green.
    list.Draw(target.Canvas(), 2, 0, 0);
    EXPECT_EQ(target.Canvas().Pixel(2, 1), Key);
}

TEST_F(ImageList, GetBitmapIsTheImageOnWhite) {
    TImageList list(4, 2);
    list.AddMasked(Picture, Key);
    TBitmap bitmap;
    list.GetBitmap(0, bitmap);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 0), Ink);
}

TEST_F(ImageList, IndexNamingNoImageDrawsNothingAndGivesAnEmptyBitmap) {
    TImageList list(4, 2);
    list.Add(Picture);
    TBitmap target(4, 2);
    target.Canvas().Brush.Color = clGreen;
    target.Canvas().FillRect(Rect(0, 0, 4, 2));
    // The list holds one image, so 1 is just past the end and -1 is before the start.
    list.Draw(target.Canvas(), 0, 0, 1);
    list.Draw(target.Canvas(), 0, 0, -1);
    EXPECT_EQ(target.Canvas().Pixel(1, 1), clGreen);
    TBitmap bitmap(3, 3);
    list.GetBitmap(5, bitmap);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), 0xFFFFFFFFu);
}

// The same picture at twice the resolution, with one ink device pixel blue: a detail that
// only the finer picture has.
void DrawFinePicture(TBitmap& fine) {
    // The ratio is set before the drawing, so the 4 x 2 picture gets 8 x 4 device pixels. The key
    // column then covers device columns 0 and 1, and the blue pixel at column 3 lies in the ink.
    fine.SetRatio(2);
    DrawPicture(fine);
    fine.Image().setPixel(3, 1, ToQRgb(clBlue));
}

int CountDevicePixels(const TBitmap& bitmap, TColor color) {
    int n = 0;
    for (int y = 0; y < bitmap.Image().height(); ++y)
        for (int x = 0; x < bitmap.Image().width(); ++x)
            n += FromQRgb(bitmap.Image().pixel(x, y)) == color;
    return n;
}

TEST_F(ImageList, ACanvasOfTwiceTheResolutionGetsTheFinePicture) {
    TImageList list(4, 2);
    DrawFinePicture(Fine);
    list.AddResolution(list.AddMasked(Picture, Key), Fine, Key);
    TBitmap fine(4, 2, 2);
    list.Draw(fine.Canvas(), 0, 0, 0);
    EXPECT_EQ(FromQRgb(fine.Image().pixel(3, 1)), clBlue);
    EXPECT_EQ(CountDevicePixels(fine, clBlue), 1);
    // Of 32 device pixels 8 are key and 1 is blue, which leaves 23. The plain canvas below has 8
    // pixels, 2 of them key, which leaves 6.
    EXPECT_EQ(CountDevicePixels(fine, Ink), 23);
    TBitmap plain(4, 2);
    list.Draw(plain.Canvas(), 0, 0, 0);
    EXPECT_EQ(CountDevicePixels(plain, clBlue), 0);
    EXPECT_EQ(CountDevicePixels(plain, Ink), 6);
}

// Without a finer picture each pixel becomes a whole 2 x 2 block, so the picture stays sharp.
TEST_F(ImageList, APictureOfFewerPixelsIsEnlargedByWholePixels) {
    TImageList list(4, 2);
    list.AddMasked(Picture, Key);
    TBitmap fine(4, 2, 2);
    Fill(fine, clGreen);
    list.Draw(fine.Canvas(), 0, 0, 0);
    EXPECT_EQ(CountDevicePixels(fine, clGreen), 8);
    EXPECT_EQ(CountDevicePixels(fine, Ink), 24);
}

// Between the two the finer picture is reduced smoothly: its blue detail leaves a trace.
TEST_F(ImageList, ACanvasBetweenResolutionsGetsTheFinePictureReduced) {
    TImageList list(4, 2);
    DrawFinePicture(Fine);
    list.AddResolution(list.AddMasked(Picture, Key), Fine, Key);
    TBitmap between(4, 2, 1.5);
    Fill(between, clGreen);
    list.Draw(between.Canvas(), 0, 0, 0);
    int bluest = 0;
    for (int y = 0; y < between.Image().height(); ++y)
        for (int x = 0; x < between.Image().width(); ++x)
            bluest = std::max(bluest, qBlue(between.Image().pixel(x, y)));
    // More blue than the ink's 30 but less than the full 255 means that the detail was blended
    // with its neighbours, neither dropped nor copied whole.
    EXPECT_GT(bluest, qBlue(ToQRgb(Ink)));
    EXPECT_LT(bluest, 255);
    // The corner lies wholly inside the key column, so the smooth reduction must not tint it with
    // key or ink.
    EXPECT_EQ(FromQRgb(between.Image().pixel(0, 0)), clGreen);
}

} // namespace
