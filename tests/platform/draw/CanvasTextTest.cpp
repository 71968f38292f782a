/*
 * Checks text output through the box it leaves on a plain background: its size, colours, clipping
 * and placement. The fixture sets a font and a solid brush, so text normally paints a filled box
 * whose bounds can be measured; tests that care about glyphs alone switch the brush to clear.
 * Expected positions are worked out from the canvas's own text measurements, not from fixed
 * numbers. Where two ways of drawing must agree, the first picture is copied to another bitmap
 * before the shared one is wiped.
 */
#include "platform/draw/Canvas.h"
#include "tests/TestApp.h"

#include "tests/RowName.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr TColor Back = RGB(10, 20, 30);
constexpr TColor Ink = RGB(250, 250, 0);
constexpr TColor Paper = RGB(0, 0, 200);

TFontSpec ConsoleFont() {
    TFontSpec font = TFontSpec::Of("굴림체", 9);
    font.Color = Ink;
    return font;
}

// With a solid brush this is the whole text box, blank margins included, not just the glyphs' ink.
TRect Drawn(const TBitmap& bitmap) {
    return BoundsNot(bitmap, Back);
}

class CanvasTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        Fill(Bitmap, Back);
        Canvas.Font = ConsoleFont();
        // Tests that need bare glyphs override the style with bsClear.
        Canvas.Brush = {Paper, bsSolid};
    }
    TBitmap Bitmap{120, 40};
    TCanvas& Canvas = Bitmap.Canvas();
};

TEST_F(CanvasTextTest, OpaqueTextOutFillsItsBoxInTwoColoursOnly) {
    const QString text = QStringLiteral("Ab가");
    const int width = Canvas.TextWidth(text);
    const int height = Canvas.TextMetrics().tmHeight;
    // A and b take one cell each and the Hangul syllable two, which makes four.
    ASSERT_EQ(width, 4 * Canvas.TextMetrics().tmAveCharWidth); // two Latin cells, one Hangul
    Canvas.TextOut(3, 2, text);
    const TRect box = Rect(3, 2, 3 + width, 2 + height);
    EXPECT_EQ(Drawn(Bitmap), box);
    EXPECT_GT(CountPixels(Bitmap, Ink, box), 10);
    // If ink and paper together account for every pixel of the box, no third colour can be in it.
    EXPECT_EQ(CountPixels(Bitmap, Ink, box) + CountPixels(Bitmap, Paper, box),
              width * height); // no antialiased in-between colours
    // The pen moves right by the text's width and stays at the top of the line.
    EXPECT_EQ(Canvas.PenPos(), (TPoint{3 + width, 2}));
}

TEST_F(CanvasTextTest, ClearBrushDrawsTheSameGlyphsOverTheBackground) {
    const QString text = QStringLiteral("IP 검색");
    Canvas.TextOut(3, 2, text);
    // Counted now, because the fill on the next line erases the first drawing.
    const int opaqueInk = CountPixels(Bitmap, Ink, Rect(0, 0, 120, 40));
    Fill(Bitmap, Back);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(3, 2, text);
    EXPECT_EQ(CountPixels(Bitmap, Ink, Rect(0, 0, 120, 40)), opaqueInk);
    EXPECT_EQ(CountPixels(Bitmap, Paper, Rect(0, 0, 120, 40)), 0);
}

TEST_F(CanvasTextTest, ControlCharactersTakeOneBlankCell) {
    const QString controls = QStringLiteral("a\tb\nc\rd");
    // Four letters and three control characters make seven cells; none of them starts a new line
    // or jumps to a tab stop.
    EXPECT_EQ(Canvas.TextWidth(controls), 7 * Canvas.TextMetrics().tmAveCharWidth);
    Canvas.TextOut(3, 2, QStringLiteral("a b c d"));
    // Keeps the version drawn with real spaces, as the same bitmap is reused for the control
    // characters.
    TBitmap spaces(120, 40);
    spaces.Canvas().Draw(0, 0, Bitmap);
    Fill(Bitmap, Back);
    Canvas.Brush.Color = Paper;
    Canvas.TextOut(3, 2, controls);
    EXPECT_TRUE(PixelsAre(Bitmap, [&](int x, int y) { return spaces.Canvas().Pixel(x, y); }));
}

TEST_F(CanvasTextTest, TextRectFillsTheRectAndClipsTheText) {
    const TRect cell = Rect(5, 5, 20, 15);
    Canvas.TextRect(cell, 6, 6, QStringLiteral("192.168"));
    // Equality works both ways: the fill reaches every edge of the rectangle, and no text gets
    // past it.
    EXPECT_EQ(Drawn(Bitmap), cell);
    EXPECT_GT(CountPixels(Bitmap, Ink, cell), 0);
}

struct TAlignCase {
    const char* Name;
    unsigned Flags;
    // The text box's top-left within rect (10, 5)-(110, 35), given the text's size.
    TPoint (*Expected)(int w, int h);
};

class DrawTextAlignTest : public CanvasTextTest,
                          public ::testing::WithParamInterface<TAlignCase> {};

// The solid brush makes the drawn bounds equal to the text box, so the position can be read off
// directly. The return value is the line's height wherever the flags put it.
TEST_P(DrawTextAlignTest, PlacesTheLineByItsFlags) {
    const QString text = QStringLiteral("Hg");
    const int w = Canvas.TextWidth(text);
    const int h = Canvas.TextMetrics().tmHeight;
    const int returned = Canvas.DrawText(text, Rect(10, 5, 110, 35), GetParam().Flags);
    const TPoint at = GetParam().Expected(w, h);
    EXPECT_EQ(Drawn(Bitmap), Rect(at.X, at.Y, at.X + w, at.Y + h));
    EXPECT_EQ(returned, h);
}

// The rectangle is 100 x 30. Centring halves the space left over: a text 12 pixels high starts at
// 5 + (30 - 12) / 2 = 14. Right and bottom alignment subtract the size from 110 and 35. Without
// alignment flags the text goes to the top left.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextAlignTest,
    ::testing::Values(TAlignCase{"Left", DT_SINGLELINE,
                                 [](int, int) {
                                     return TPoint{10, 5};
                                 }},
                      TAlignCase{"LeftVCenter", DT_SINGLELINE | DT_VCENTER | DT_LEFT,
                                 [](int, int h) {
                                     return TPoint{10, 5 + (30 - h) / 2};
                                 }},
                      TAlignCase{"CenterVCenter", DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                                 [](int w, int h) {
                                     return TPoint{10 + (100 - w) / 2, 5 + (30 - h) / 2};
                                 }},
                      TAlignCase{"RightVCenter", DT_SINGLELINE | DT_VCENTER | DT_RIGHT,
                                 [](int w, int h) {
                                     return TPoint{110 - w, 5 + (30 - h) / 2};
                                 }},
                      TAlignCase{"RightBottom", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                                 [](int w, int h) {
                                     return TPoint{110 - w, 35 - h};
                                 }},
                      // Vertical placement needs a single line.
                      TAlignCase{"VCenterWithoutSingleLine", DT_VCENTER,
                                 [](int, int) {
                                     return TPoint{10, 5};
                                 }}),
    RowName);

TEST_F(CanvasTextTest, DrawTextClipsToItsRectUnlessNoClip) {
    const QString text = QStringLiteral("abcdefghij");
    const TRect narrow = Rect(50, 5, 70, 35);
    Canvas.DrawText(text, narrow, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    const TRect clipped = Drawn(Bitmap);
    // The text is wider than the 20 pixel rectangle and centred, so it overflows on both sides and
    // must be cut at both edges.
    EXPECT_EQ(clipped.Left, narrow.Left);
    EXPECT_EQ(clipped.Right, narrow.Right);

    Fill(Bitmap, Back);
    Canvas.Brush.Color = Paper;
    Canvas.DrawText(text, narrow, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOCLIP);
    // The bitmap has to be wide enough for the whole overflowing text, or the measured width would
    // fall short.
    EXPECT_EQ(Drawn(Bitmap).Width(), Canvas.TextWidth(text));
}

// A prefixed text must look like TextOut of the shown text, except for its underlines.
struct TPrefixCase {
    const char* Name;
    const char* Text; // UTF-8
    unsigned Flags;
    const char* Shown;
    // Counted after the prefixes are gone: "&AB&C" shows "ABC" with 0 and 2 underlined.
    std::vector<int> Underlined; // indexes into Shown
};

class DrawTextPrefixTest : public CanvasTextTest,
                           public ::testing::WithParamInterface<TPrefixCase> {};

TEST_P(DrawTextPrefixTest, ShowsTheTextWithoutItsPrefixes) {
    const TPrefixCase& c = GetParam();
    const QString shown = QString::fromUtf8(c.Shown);
    // With a clear brush only glyph and underline pixels are drawn, so any difference between the
    // two pictures comes from those.
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(10, 5, shown);
    TBitmap plain(120, 40);
    plain.Canvas().Draw(0, 0, Bitmap);
    Fill(Bitmap, Back);
    Canvas.DrawText(QString::fromUtf8(c.Text), Rect(10, 5, 110, 35), c.Flags);

    // Columns the underlines should take. Character i spans from the width of the first i
    // characters to the width of the first i + 1, moved right by 10, the rectangle's left.
    std::set<int> underlineX;
    for (const int i : c.Underlined)
        for (int x = Canvas.TextWidth(shown.left(i)); x < Canvas.TextWidth(shown.left(i + 1)); ++x)
            underlineX.insert(10 + x);
    // What differs is one row below the top of the text, under the marked characters.
    std::set<int> changedX;
    // Stays -1 while no difference is found. The first differing pixel fixes the row, and every
    // later one must lie on it.
    int underlineRow = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (Canvas.Pixel(x, y) != plain.Canvas().Pixel(x, y)) {
                if (underlineRow < 0)
                    underlineRow = y;
                ASSERT_EQ(y, underlineRow) << x;
                ASSERT_EQ(Canvas.Pixel(x, y), Ink);
                changedX.insert(x);
            }
    // Where a glyph already has ink on the underline's row, the line changes nothing, so those
    // columns are left out. Without underlines the set is empty and row -1 is never read.
    for (const int x : underlineX)
        if (plain.Canvas().Pixel(x, underlineRow) != Ink) {
            EXPECT_TRUE(changedX.count(x)) << x;
        }
    // The reverse check: no changed column may lie outside the marked characters.
    for (const int x : changedX)
        EXPECT_TRUE(underlineX.count(x)) << x;
    if (!c.Underlined.empty())
        EXPECT_GT(underlineRow, 5);
    else
        EXPECT_EQ(underlineRow, -1);
}

// A single ampersand disappears and underlines the character after it, a doubled one shows as one
// plain ampersand, and DT_NOPREFIX leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, DrawTextPrefixTest,
    ::testing::Values(TPrefixCase{"Underlined", "A&BC", DT_SINGLELINE, "ABC", {1}},
                      TPrefixCase{"DoubleAmpersand", "A&&B", DT_SINGLELINE, "A&B", {}},
                      TPrefixCase{"NoPrefix", "A&B", DT_SINGLELINE | DT_NOPREFIX, "A&B", {}},
                      TPrefixCase{"EveryMarkedCharacter", "&AB&C", DT_SINGLELINE, "ABC", {0, 2}}),
    RowName);

} // namespace
