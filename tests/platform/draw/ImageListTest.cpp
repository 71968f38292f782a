#include "platform/draw/ImageList.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Key = RGB(255, 0, 255);
constexpr TColor Ink = RGB(10, 20, 30);

// A 4 x 2 picture: the left column key-coloured, the rest ink.
void DrawPicture(TBitmap& picture) {
    picture.SetSize(4, 2);
    picture.Canvas().Brush.Color = Ink;
    picture.Canvas().FillRect(Rect(0, 0, 4, 2));
    picture.Canvas().Brush.Color = Key;
    picture.Canvas().FillRect(Rect(0, 0, 1, 2));
}

class ImageList : public ::testing::Test {
protected:
    void SetUp() override { DrawPicture(Picture); }
    TBitmap Picture;
};

TEST_F(ImageList, MaskedImageLeavesItsKeyPixelsAlone) {
    TImageList list(4, 2);
    EXPECT_EQ(list.Add(Picture), 0);
    EXPECT_EQ(list.AddMasked(Picture, Key), 1);
    TBitmap target(6, 2);
    target.Canvas().Brush.Color = clGreen;
    target.Canvas().FillRect(Rect(0, 0, 6, 2));
    list.Draw(target.Canvas(), 2, 0, 1);
    EXPECT_EQ(target.Canvas().Pixel(2, 1), clGreen);
    EXPECT_EQ(target.Canvas().Pixel(3, 1), Ink);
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
    list.Draw(target.Canvas(), 0, 0, 1);
    list.Draw(target.Canvas(), 0, 0, -1);
    EXPECT_EQ(target.Canvas().Pixel(1, 1), clGreen);
    TBitmap bitmap(3, 3);
    list.GetBitmap(5, bitmap);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), 0xFFFFFFFFu);
}

} // namespace
