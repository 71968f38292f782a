/*
 * Paints gradient buttons into bitmaps and compares pixels, without creating a button widget.
 * Button() supplies a plain state of a chosen size, a test changes that state or the fixture's
 * colour set, and Paint() hands both to PaintGradiButton and returns a new bitmap. The colour set
 * is shared by all paints of one test, and InkOf() leaves its text colour changed, so the order of
 * colour changes matters. The grey-out and the channel clamping are also tested on their own at
 * the end.
 */
#include "controls/gradient/GradiButtonPaint.h"
#include "controls/gradient/qbGradiClrs.h"
#include "tests/TestApp.h"

#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <memory>

namespace {

// Nearly black but not black, so that a corner showing the surface underneath can be told from a
// black outline.
constexpr TColor Back = RGB(1, 2, 3);
constexpr TColor Ink = RGB(250, 0, 0);

TColor Grey(int level) {
    return RGB(level, level, level);
}

// The main window's set: all three frame colours black.
void UseWindowColors(TqbGradiColors& colors) {
    colors.SetColorValue(TqbGradiColors::ciBegin, clWhite);
    colors.SetColorValue(TqbGradiColors::ciEnd, RGB(246, 246, 246));
    colors.SetColorValue(TqbGradiColors::ciMouseInBegin, RGB(253, 247, 238));
    colors.SetColorValue(TqbGradiColors::ciMouseInEnd, RGB(250, 235, 214));
    colors.SetColorValue(TqbGradiColors::ciOutBright, clBlack);
    colors.SetColorValue(TqbGradiColors::ciOutShadow, clBlack);
    colors.SetColorValue(TqbGradiColors::ciOutBorder, clBlack);
}

TGradiButtonState Button(int width, int height) {
    TGradiButtonState state;
    state.Width = width;
    state.Height = height;
    state.Color = Back;
    state.Font = TFontSpec::Of("MS Sans Serif", 8);
    return state;
}

class GradiButtonPaintTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }

    std::unique_ptr<TBitmap> Paint(const TGradiButtonState& state) {
        // Needs no size here, as PaintGradiButton sets it from the state's Width and Height.
        auto bitmap = std::make_unique<TBitmap>();
        PaintGradiButton(*bitmap, Colors, state);
        return bitmap;
    }
    // The pixels of the caption, drawn in Ink.
    TRect InkOf(const TGradiButtonState& state) {
        Colors.SetColorValue(TqbGradiColors::ciText, Ink);
        // Only pixels of exactly this colour count, so the face and the frame must not contain
        // Ink.
        return BoundsOf(*Paint(state), Ink);
    }

    TqbGradiColors Colors;
};

TEST_F(GradiButtonPaintTest, WindowButtonFallsOneGreyLevelPerRow) {
    UseWindowColors(Colors);
    const auto b = Paint(Button(106, 43));
    // From 255 to 246 over 43 lines is a step of only 9 / 43 = 0.21, but each line is cut to a
    // whole level before the next one is worked out: 255 - 0.21 gives 254, 254 - 0.21 gives 253.
    // So the face loses a full level per row and ends at 216, well below the end colour.
    for (int y = 2; y <= 40; ++y)
        EXPECT_EQ(b->Canvas().Pixel(50, y), Grey(256 - y)) << "row " << y;
    // The outline and the black ring inside it.
    for (int y : {0, 1, 41, 42})
        EXPECT_EQ(b->Canvas().Pixel(50, y), clBlack) << "row " << y;
    for (int x : {0, 1, 104, 105})
        EXPECT_EQ(b->Canvas().Pixel(x, 20), clBlack) << "column " << x;
    EXPECT_EQ(b->Canvas().Pixel(2, 2), Grey(254));
    EXPECT_EQ(b->Canvas().Pixel(103, 40), Grey(216));
    // The rounded corners show the colour underneath.
    EXPECT_EQ(b->Canvas().Pixel(0, 0), Back);
    EXPECT_EQ(b->Canvas().Pixel(105, 42), Back);
}

TEST_F(GradiButtonPaintTest, HoverFallsOneLevelPerRowInEveryChannel) {
    UseWindowColors(Colors);
    // Frame lines in the colour underneath, so that rows 1 and 41 show the fill.
    Colors.SetColorValue(TqbGradiColors::ciOutBright, Back);
    Colors.SetColorValue(TqbGradiColors::ciOutShadow, Back);
    TGradiButtonState state = Button(106, 43);
    state.MouseIn = true;
    const auto b = Paint(state);
    EXPECT_EQ(b->Canvas().Pixel(50, 1), Back);
    // The channels have 3, 12 and 24 levels to fall over 43 lines, all less than one per line, so
    // each loses exactly one. Row 21 is twenty steps below the begin colour: 253 - 20 = 233, 247 -
    // 20 = 227, 238 - 20 = 218.
    EXPECT_EQ(b->Canvas().Pixel(50, 2), RGB(252, 246, 237));
    EXPECT_EQ(b->Canvas().Pixel(50, 21), RGB(233, 227, 218));
    EXPECT_EQ(b->Canvas().Pixel(50, 40), RGB(214, 208, 199));
    state.MouseIn = false;
    EXPECT_EQ(Paint(state)->Canvas().Pixel(50, 21), Grey(235));
}

TEST_F(GradiButtonPaintTest, RisingChannelBelowOneLevelPerLineStaysFlat) {
    Colors.SetColorValue(TqbGradiColors::ciBegin, RGB(100, 100, 100));
    Colors.SetColorValue(TqbGradiColors::ciEnd, RGB(142, 100, 0));
    const auto b = Paint(Button(20, 43));
    // Red rises by 42/43 a line, which is lost every time; blue falls by 100/43, so by 3.
    EXPECT_EQ(b->Canvas().Pixel(10, 2), RGB(100, 100, 97));
    // Row 30 is 29 steps down, 100 - 29 * 3 = 13. By row 40 the blue would be 100 - 39 * 3 = -17
    // and is held at 0.
    EXPECT_EQ(b->Canvas().Pixel(10, 30), RGB(100, 100, 13));
    EXPECT_EQ(b->Canvas().Pixel(10, 40), RGB(100, 100, 0));
}

TEST_F(GradiButtonPaintTest, VerticalGradientRunsFromColumnTwo) {
    UseWindowColors(Colors);
    TGradiButtonState state = Button(43, 20);
    state.VerticalGradi = true;
    const auto b = Paint(state);
    // Columns 2 to 40 are filled; 2 and 41 are the frame's.
    EXPECT_EQ(b->Canvas().Pixel(3, 10), Grey(254));
    EXPECT_EQ(b->Canvas().Pixel(40, 10), Grey(217));
}

TEST_F(GradiButtonPaintTest, SystemColoursAreResolvedBeforeTheSteps) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(200, 100, 50));
    QGuiApplication::setPalette(palette);
    // A system colour names a palette entry and holds no channel values, so steps worked out from
    // the raw number would differ from those of the RGB colour below.
    Colors.SetColorValue(TqbGradiColors::ciBegin, clBtnFace);
    const auto bySystem = Paint(Button(30, 43));
    Colors.SetColorValue(TqbGradiColors::ciBegin, RGB(200, 100, 50));
    const auto byRgb = Paint(Button(30, 43));
    EXPECT_TRUE(PixelsAre(*bySystem, [&](int x, int y) { return byRgb->Canvas().Pixel(x, y); }));
    // The palette belongs to the application and would carry over into later tests. The check
    // above is an EXPECT, so this line is reached even when it fails.
    QGuiApplication::setPalette(QPalette());
}

TEST_F(GradiButtonPaintTest, TooFlatButtonGetsFrameButNoGradientLine) {
    UseWindowColors(Colors);
    Colors.SetColorValue(TqbGradiColors::ciBegin, Ink);
    for (TGradiButtonState state : {Button(10, 2), Button(3, 10), Button(10, 0), Button(0, 10)}) {
        // Runs the gradient along the short side: across the width for the buttons 3 and 0 wide,
        // down the height for those 2 and 0 high. A first gradient line would show up as Ink, the
        // begin colour.
        state.VerticalGradi = state.Width <= 3;
        const auto b = Paint(state);
        EXPECT_EQ(CountPixels(*b, Ink, Rect(0, 0, b->Width(), b->Height())), 0);
    }
}

TEST_F(GradiButtonPaintTest, FlatLooksHaveOutlineOnly) {
    struct TCase {
        const char* Name;
        bool Enabled, Pressed, Selected;
        TColor Face, Outline;
    };
    const TColor border = Colors.clrOutBorder();
    // For the face, disabled goes before pressed and pressed before selected. The outline follows
    // Selected alone: the last row is disabled, pressed and selected, and has the disabled face
    // with a black outline.
    for (const TCase& c : {
             TCase{"pressed", true, true, false, Colors.clrBegin(), border},
             TCase{"pressed_selected", true, true, true, Colors.clrBegin(), clBlack},
             TCase{"selected", true, false, true, Colors.clrSelected(), clBlack},
             TCase{"disabled", false, false, false, Colors.clrDisabled(), border},
             TCase{"disabled_selected", false, true, true, Colors.clrDisabled(), clBlack},
         }) {
        TGradiButtonState state = Button(30, 20);
        state.Enabled = c.Enabled;
        state.Pressed = c.Pressed;
        state.Selected = c.Selected;
        const auto b = Paint(state);
        EXPECT_EQ(b->Canvas().Pixel(15, 0), c.Outline) << c.Name;
        EXPECT_EQ(b->Canvas().Pixel(29, 10), c.Outline) << c.Name;
        // This pixel and the next lie just inside the outline, where a raised button has its inner
        // ring, so finding the face colour there shows that no ring was drawn.
        EXPECT_EQ(b->Canvas().Pixel(1, 1), c.Face) << c.Name;
        EXPECT_EQ(b->Canvas().Pixel(28, 18), c.Face) << c.Name;
    }
}

TEST_F(GradiButtonPaintTest, PressedCaptionMovesOnlyWithoutImageList) {
    Colors.SetColorValue(TqbGradiColors::ciBegin, clWhite);
    // -1 centres the caption and 6 places it, so both ways of drawing it are covered.
    for (const int capX : {-1, 6}) {
        TGradiButtonState state = Button(60, 25);
        state.Caption = "Go";
        state.CapX = capX;
        state.CapY = 4;
        const TRect normal = InkOf(state);
        state.Pressed = true;
        const TRect pressed = InkOf(state);
        // The flag alone stops the shift; no icon callback is set, so nothing else changes in the
        // picture.
        state.HasImages = true;
        const TRect pressedWithImages = InkOf(state);
        ASSERT_FALSE(normal.IsEmpty());
        EXPECT_EQ(pressed.Left, normal.Left + 1) << "CapX " << capX;
        EXPECT_EQ(pressed.Top, normal.Top) << "CapX " << capX;
        EXPECT_EQ(pressedWithImages, normal) << "CapX " << capX;
    }
}

TEST_F(GradiButtonPaintTest, IconStaysAtItsPlaceInEveryLook) {
    TGradiButtonState state = Button(46, 43);
    state.IconX = 7;
    state.IconY = 6;
    state.HasImages = true;
    state.DrawIcon = [](TCanvas& canvas, int x, int y) { canvas.SetPixel(x, y, Ink); };
    for (const bool pressed : {false, true}) {
        state.Pressed = pressed;
        // Right and bottom are exclusive, so the single pixel at (7, 6) has the bounds (7, 6, 8,
        // 7).
        EXPECT_EQ(BoundsOf(*Paint(state), Ink), Rect(7, 6, 8, 7));
    }
    // Pressed is still true from the last pass of the loop, so this look is disabled and pressed
    // at once.
    state.Enabled = false;
    EXPECT_EQ(BoundsOf(*Paint(state), Ink), Rect(7, 6, 8, 7));
}

TEST_F(GradiButtonPaintTest, FirstAmpersandIsTakenOut) {
    TGradiButtonState state = Button(80, 25);
    state.Caption = "ABC";
    const TRect plain = InkOf(state);
    state.Caption = "A&BC";
    EXPECT_EQ(InkOf(state), plain);
    state.CapX = 3;
    state.CapY = 3;
    const TRect placedPlain = InkOf(state);
    // Taking out the first ampersand leaves "AB&C". Placed text draws all four characters, while
    // centred text draws three and underlines the C.
    state.Caption = "A&B&C";
    const TRect placedSecond = InkOf(state);
    // Placed text shows the second ampersand; centred text takes it as a prefix.
    EXPECT_GT(placedSecond.Width(), placedPlain.Width());
    state.CapX = -1;
    const TRect centredSecond = InkOf(state);
    EXPECT_LT(centredSecond.Width(), placedSecond.Width());
    // The C is underlined.
    EXPECT_GT(centredSecond.Bottom, plain.Bottom);
}

TEST_F(GradiButtonPaintTest, BarStartsSecondLineThirteenPixelsLower) {
    Colors.SetColorValue(TqbGradiColors::ciText, Ink);
    TGradiButtonState state = Button(80, 40);
    state.CapX = 10;
    state.CapY = 5;
    state.Caption = "One|Two";
    const auto twoLines = Paint(state);
    state.Caption = "One";
    const auto first = Paint(state);
    state.Caption = "Two";
    // The first line's CapY of 5 plus the 13 pixels between lines.
    state.CapY = 18;
    const auto second = Paint(state);
    // The two-line picture must be both single lines laid over each other: Ink where either has
    // it, and elsewhere the pixel of the first picture.
    EXPECT_TRUE(PixelsAre(*twoLines, [&](int x, int y) {
        const bool ink = first->Canvas().Pixel(x, y) == Ink || second->Canvas().Pixel(x, y) == Ink;
        return ink ? Ink : first->Canvas().Pixel(x, y);
    }));
    state.CapX = -1;
    state.Caption = "One|Two";
    // Less than 13 pixels of height leaves no room for a second line, so centred text is not split
    // at the bar.
    EXPECT_LT(BoundsOf(*Paint(state), Ink).Height(), 13);
}

TEST_F(GradiButtonPaintTest, MarkSitsInTopRightCornerOverTheCaption) {
    Colors.SetColorValue(TqbGradiColors::ciMarkFace, RGB(0, 0, 255));
    TGradiButtonState state = Button(46, 43);
    state.Marked = true;
    // Starting at 30, this caption runs on beneath the mark, which begins at column 35. Finding
    // the plain mark colour at (40, 5) shows that the mark is drawn last.
    state.Caption = "WWWWWWWWWW";
    state.CapX = 30;
    state.CapY = 2;
    const auto b = Paint(state);
    // The mark is 8 by 8 and leaves 3 pixels free above it and to its right, 46 - 43 = 3.
    EXPECT_EQ(BoundsOf(*b, Colors.clrMarkBorder()), Rect(35, 3, 43, 11));
    EXPECT_EQ(b->Canvas().Pixel(42, 3), Colors.clrMarkBorder());
    EXPECT_EQ(b->Canvas().Pixel(42, 10), Colors.clrMarkBorder());
    EXPECT_EQ(b->Canvas().Pixel(40, 5), RGB(0, 0, 255));
}

TEST_F(GradiButtonPaintTest, GreyOutCoversEverything) {
    UseWindowColors(Colors);
    TGradiButtonState state = Button(46, 43);
    state.Marked = true;
    state.Grayed = true;
    const auto b = Paint(state);
    EXPECT_EQ(b->Canvas().Pixel(20, 1), clBlack);
    // Row 2 is grey 254: (12 + 64 + 32) 254 / 170.
    EXPECT_EQ(b->Canvas().Pixel(20, 2), Grey(161));
    // The mark's outline RGB(234, 117, 0).
    EXPECT_EQ(b->Canvas().Pixel(42, 3), Grey(88));
}

// On a bitmap of twice the resolution the gradient keeps one level per window row, and the
// caption is drawn with the device's pixels: some 2 x 2 block of it is not of one colour.
TEST_F(GradiButtonPaintTest, AtTwiceTheResolutionTheFaceKeepsItsRowsAndTheCaptionItsPixels) {
    UseWindowColors(Colors);
    Colors.SetColorValue(TqbGradiColors::ciText, Ink);
    TGradiButtonState state = Button(106, 43);
    state.Font = TFontSpec::Of(QStringLiteral("굴림체"), 9);
    state.Caption = QStringLiteral("검색 시작");
    // The scale of 2 survives the sizing done by the painter, so a button of 106 by 43 gives an
    // image of 212 by 86.
    TBitmap bitmap(0, 0, 2);
    PaintGradiButton(bitmap, Colors, state);
    ASSERT_EQ(bitmap.Image().size(), QSize(212, 86));
    for (int y = 2; y <= 40; ++y)
        for (int dy : {0, 1})
            EXPECT_EQ(FromQRgb(bitmap.Image().pixel(10, 2 * y + dy)), Grey(256 - y)) << "row " << y;
    int mixed = 0;
    for (int y = 0; y < 86; y += 2)
        for (int x = 0; x < 212; x += 2) {
            const QRgb c = bitmap.Image().pixel(x, y);
            // Counts a block only if its top left pixel is Ink and one of the other three differs.
            // A caption enlarged from single resolution would give none.
            mixed += FromQRgb(c) == Ink &&
                     (bitmap.Image().pixel(x + 1, y) != c || bitmap.Image().pixel(x, y + 1) != c ||
                      bitmap.Image().pixel(x + 1, y + 1) != c);
        }
    EXPECT_GT(mixed, 10);
}

TEST(GrayBitmapTest, WhiteBecomesDarkGreyBlackStays) {
    TestApp();
    TBitmap bitmap(3, 1);
    bitmap.Canvas().SetPixel(0, 0, clWhite);
    bitmap.Canvas().SetPixel(1, 0, clBlack);
    bitmap.Canvas().SetPixel(2, 0, RGB(255, 0, 0));
    GrayBitmap(bitmap);
    // White is 255 * (32 + 64 + 12) / 170 = 162, and pure red below is 255 * 32 / 170 = 48.
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), Grey(162));
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 0), clBlack);
    EXPECT_EQ(bitmap.Canvas().Pixel(2, 0), Grey(48));
}

TEST(ClampChannelTest, TruncatesTowardZeroThenClamps) {
    // The value of a first gradient step, 255 - 9 / 43. Rounding it would give 255 again, and the
    // face would not get darker.
    EXPECT_EQ(ClampChannel(254.79f), 254);
    EXPECT_EQ(ClampChannel(253.5f), 253);
    EXPECT_EQ(ClampChannel(-0.7f), 0);
    EXPECT_EQ(ClampChannel(255.9f), 255);
    EXPECT_EQ(ClampChannel(300.0f), 255);
    EXPECT_EQ(ClampChannel(-40.0f), 0);
}

} // namespace
