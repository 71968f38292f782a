/*
 * These tests check how a dialog's grey frame and caption strip are painted from one skin bitmap.
 * The skin is synthetic, with its coordinates encoded in each pixel's colour, so a painted pixel
 * shows which skin pixel it was copied from. The frame tests compare single window pixels with
 * that source, and the strip tests read the rendered image for its background, text colour and
 * scaling. Between them, two pure functions are checked by value: the shortening of a caption to a
 * byte limit and the calculation of that limit.
 */
#include "controls/forms/GrayDialogPaint.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

namespace {

// A skin whose every pixel tells where it comes from.
TColor SkinPixel(int x, int y) {
    return RGB(x, y, 77);
}
// The size has to be set before the pixels are written. At 54 x 18 both coordinates fit in a
// colour byte, so no two skin pixels share a colour.
void MakeSkin(TBitmap& skin) {
    skin.SetSize(54, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 54; ++x)
            skin.Canvas().SetPixel(x, y, SkinPixel(x, y));
}

// Its blue is 1 while every skin pixel has blue 77, so it can't be mistaken for a painted pixel.
constexpr TColor Untouched = RGB(1, 1, 1);

struct TFrameCase {
    const char* Name;
    TPoint At;     // in a 20 x 12 window
    TPoint FromAt; // the skin pixel expected there; {-1, -1}: not painted
};

class FrameBlits : public ::testing::TestWithParam<TFrameCase> {};

TEST_P(FrameBlits, PixelComesFromItsSkinPiece) {
    TBitmap skin;
    MakeSkin(skin);
    TBitmap window(20, 12);
    window.Canvas().Brush.Color = Untouched;
    window.Canvas().FillRect(Rect(0, 0, 20, 12));
    PaintGrayFrame(window.Canvas(), skin, 20, 12);
    const TFrameCase& c = GetParam();
    const TColor want = c.FromAt.X < 0 ? Untouched : SkinPixel(c.FromAt.X, c.FromAt.Y);
    EXPECT_EQ(window.Canvas().Pixel(c.At.X, c.At.Y), want);
}

// The corners are 5 x 4 and the edges 3 thick, so corners reach past the edges: (4, 3) is painted
// but (5, 3) is not. Right and bottom pieces are placed from the far sides; at x = 15, which is 20
// - 5, the top right corner begins with skin column 48.
INSTANTIATE_TEST_SUITE_P(
    Window20x12, FrameBlits,
    ::testing::Values(TFrameCase{"TopEdgeOuter", {10, 0}, {52, 0}},
                      TFrameCase{"TopEdgeInner", {10, 2}, {52, 2}},
                      TFrameCase{"BottomEdgeInner", {10, 9}, {48, 15}},
                      TFrameCase{"BottomEdgeOuter", {10, 11}, {48, 17}},
                      TFrameCase{"LeftEdgeOuter", {0, 6}, {48, 5}},
                      TFrameCase{"LeftEdgeInner", {2, 6}, {50, 5}},
                      TFrameCase{"RightEdgeInner", {17, 6}, {50, 14}},
                      TFrameCase{"RightEdgeOuter", {19, 6}, {52, 14}},
                      TFrameCase{"TopLeftCorner", {0, 0}, {48, 0}},
                      TFrameCase{"TopLeftReachesIntoClient", {4, 3}, {52, 3}},
                      TFrameCase{"TopRightCorner", {15, 0}, {48, 9}},
                      TFrameCase{"TopRightReachesIntoClient", {15, 3}, {48, 12}},
                      TFrameCase{"BottomLeftReachesIntoClient", {3, 8}, {51, 5}},
                      TFrameCase{"BottomLeftCorner", {0, 11}, {48, 8}},
                      TFrameCase{"BottomRightReachesIntoClient", {16, 8}, {49, 14}},
                      TFrameCase{"BottomRightCorner", {19, 11}, {52, 17}},
                      TFrameCase{"ClientBesideTheCorner", {5, 3}, {-1, -1}},
                      TFrameCase{"ClientMiddle", {10, 6}, {-1, -1}}),
    RowName);

struct TFitCase {
    const char* Name;
    const char* Caption;
    // Counted in bytes with a Hangul syllable as two, although the strings here are UTF-8, where
    // it takes three.
    int Limit;
    const char* Shown;
};

class FitCaptionTable : public ::testing::TestWithParam<TFitCase> {};

TEST_P(FitCaptionTable, CutsWholeCharactersAndAddsDots) {
    const TFitCase& c = GetParam();
    EXPECT_EQ(FitCaption(QString::fromUtf8(c.Caption), c.Limit), QString::fromUtf8(c.Shown));
}

// A caption over the limit keeps its first Limit - 4 bytes and gets three dots. "a가나다" is 7 bytes
// against a limit of 6, so 2 are kept; the second is only half of 가 and is dropped, giving "a...".
INSTANTIATE_TEST_SUITE_P(
    Cases, FitCaptionTable,
    ::testing::Values(TFitCase{"FitsExactly", "abcdefg", 7, "abcdefg"},
                      TFitCase{"KoreanCountsTwoBytes", "가나다", 6, "가나다"},
                      TFitCase{"CutKeepsLimitLessFour", "abcdefgh", 7, "abc..."},
                      TFitCase{"LeadByteAtTheCutIsLeftOut", "a가나다", 6, "a..."},
                      TFitCase{"TrailByteAtTheCutKeepsTheCharacter", "가나다라", 6, "가..."},
                      TFitCase{"DotsAloneBelowOneByte", "abcde", 4, "..."},
                      TFitCase{"DotsAloneForNegativeLimit", "abc", -1, "..."}),
    RowName);

TEST(CaptionLimit, CountsMWidthsRightOfTheIconTruncatingTowardZero) {
    EXPECT_EQ(CaptionLimit(378, 9), 39);
    // The results agree with text starting at x = 20: (16 - 20) / 7 truncates to 0, where rounding
    // down would give -1.
    EXPECT_EQ(CaptionLimit(16, 7), 0);
    EXPECT_EQ(CaptionLimit(5, 7), -2);
}

class CaptionStrip : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        MakeSkin(Skin);
    }
    TCaptionStrip Strip(bool active, qreal ratio = 1) {
        return {.Width = 200,
                .Caption = QStringLiteral("MMMM Lumvex"),
                .Font = TFontSpec::Of(QStringLiteral("MS Sans Serif"), 9),
                .Active = active,
                .Icon = {},
                .DevicePixelRatio = ratio};
    }
    QImage Paint(bool active, qreal ratio = 1) {
        TBitmap picture;
        PaintCaptionStrip(picture, Skin, Strip(active, ratio));
        return picture.Image();
    }
    // Only exact matches count, so blended pixels at glyph edges are left out. The background has
    // blue 77 and never matches the greys being counted.
    int Count(const QImage& image, TColor color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += FromQRgb(image.pixel(x, y)) == color;
        return n;
    }
    TBitmap Skin;
};

TEST_F(CaptionStrip, BackgroundIsTheSkinsLastColumnRowByRow) {
    const QImage strip = Paint(true);
    // An assertion, so that a wrong size ends the test before pixels outside the image are read.
    ASSERT_EQ(strip.size(), QSize(200, 18));
    for (int y = 0; y < 18; ++y) {
        EXPECT_EQ(FromQRgb(strip.pixel(0, y)), SkinPixel(53, y)) << "row " << y;
        EXPECT_EQ(FromQRgb(strip.pixel(199, y)), SkinPixel(53, y)) << "row " << y;
    }
}

TEST_F(CaptionStrip, TextIsNearWhiteWhenActiveAndGreyWhenNot) {
    const QImage active = Paint(true);
    const QImage inactive = Paint(false);
    EXPECT_GT(Count(active, RGB(248, 248, 248)), 20);
    EXPECT_EQ(Count(active, RGB(128, 128, 128)), 0);
    EXPECT_GT(Count(inactive, RGB(128, 128, 128)), 20);
    EXPECT_EQ(Count(inactive, RGB(248, 248, 248)), 0);
    // The text starts at (20, 3).
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 200; ++x)
            if (FromQRgb(active.pixel(x, y)) == RGB(248, 248, 248)) {
                ASSERT_GE(x, 20);
                ASSERT_GE(y, 3);
            }
}

TEST_F(CaptionStrip, AtTwiceTheResolutionTheBackgroundDoublesAndTheTextIsDrawnFinely) {
    const QImage single = Paint(true);
    const QImage twice = Paint(true, 2);
    ASSERT_EQ(twice.size(), QSize(400, 36));
    EXPECT_EQ(twice.devicePixelRatio(), 2);
    // Skin row 17 fills device rows 34 and 35, and row 33 still belongs to skin row 16.
    EXPECT_EQ(FromQRgb(twice.pixel(399, 35)), SkinPixel(53, 17));
    EXPECT_EQ(FromQRgb(twice.pixel(398, 34)), SkinPixel(53, 17));
    EXPECT_EQ(FromQRgb(twice.pixel(399, 33)), SkinPixel(53, 16));
    // Not the single-resolution text blown up: some 2 x 2 block of the text is not one colour.
    int mixedBlocks = 0;
    // Steps of 2 keep each block on one skin pixel, so the doubled background is uniform within it
    // and only text can mix colours.
    for (int y = 0; y < 36; y += 2)
        for (int x = 0; x < 400; x += 2) {
            const QRgb c = twice.pixel(x, y);
            mixedBlocks += twice.pixel(x + 1, y) != c || twice.pixel(x, y + 1) != c ||
                           twice.pixel(x + 1, y + 1) != c;
        }
    EXPECT_GT(mixedBlocks, 0);
    EXPECT_GT(Count(single, RGB(248, 248, 248)), 0);
}

} // namespace
