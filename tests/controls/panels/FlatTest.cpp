/*
 * Checks how a flat panel is drawn and how its widget behaves, judging the drawing by the pixels
 * it leaves. The painting tests fill a TFlatState, pass it through Paint to PaintFlat, and compare
 * the bitmap with a character map or with the bounds of the ink-coloured pixels. Fill, Ink and
 * black all differ, so background, caption and border are told apart by colour alone. The widget
 * tests put a TqbFlat on a window and work through its setters, PaintTo and simulated mouse moves.
 */
#include "controls/panels/PanelPaint.h"
#include "controls/panels/QbPal.h"
#include "controls/panels/qbFlat.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

constexpr TColor Fill = RGB(239, 239, 231);
constexpr TColor Ink = RGB(200, 0, 0);

// Border, the caption text and its position stay at their defaults, so a test sets only what it
// examines. The font colour is Ink, which neither fill nor border uses; that is how BoundsOf can
// find the caption.
TFlatState Flat(int width, int height) {
    TFlatState state;
    state.Width = width;
    state.Height = height;
    state.Color = Fill;
    state.BorderColor = clBlack;
    state.Caption.Font = TFontSpec::Of("Arial", 8, {.Bold = true});
    state.Caption.Font.Color = Ink;
    return state;
}

// The bitmap is created without a size, so the painter has only the state's Width and Height to go
// by. In BoundsOf(*Paint(state), Ink) the temporary bitmap lives until the full expression ends,
// which is long enough for the measurement.
std::unique_ptr<TBitmap> Paint(const TFlatState& state) {
    auto bitmap = std::make_unique<TBitmap>();
    PaintFlat(*bitmap, state);
    return bitmap;
}

class FlatPaintTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

struct TBorderCase {
    const char* Name;
    // Sides combined with |; 0 means no side at all.
    TBorders Border;
    // The border pixels of a 10 x 5 panel, row by row; '#' border, '.' fill.
    const char* Pixels;
};

class FlatBorderTest : public FlatPaintTest, public ::testing::WithParamInterface<TBorderCase> {};

// The spared pixel is (9, 4): a right border alone stops at row 3, a bottom border alone stops at
// column 8, and even all four sides together leave that corner in the fill colour.
TEST_P(FlatBorderTest, SidesAreOnePixelAndSpareTheBottomRightPixel) {
    TFlatState state = Flat(10, 5);
    state.Border = GetParam().Border;
    const auto b = Paint(state);
    const char* rows = GetParam().Pixels;
    // The stride is 11 because each row of ten characters is followed by a newline. Pixel (9, 4)
    // reads index 4 * 11 + 9 = 53, the last character of the map; another panel size needs another
    // stride.
    EXPECT_TRUE(
        PixelsAre(*b, [&](int x, int y) { return rows[y * 11 + x] == '#' ? clBlack : Fill; }));
}

INSTANTIATE_TEST_SUITE_P(, FlatBorderTest,
                         ::testing::Values(TBorderCase{"none", 0,
                                                       "..........\n"
                                                       "..........\n"
                                                       "..........\n"
                                                       "..........\n"
                                                       ".........."},
                                           TBorderCase{"all", brLeft | brTop | brRight | brBottom,
                                                       "##########\n"
                                                       "#........#\n"
                                                       "#........#\n"
                                                       "#........#\n"
                                                       "#########."},
                                           TBorderCase{"right", brRight,
                                                       ".........#\n"
                                                       ".........#\n"
                                                       ".........#\n"
                                                       ".........#\n"
                                                       ".........."},
                                           TBorderCase{"bottom", brBottom,
                                                       "..........\n"
                                                       "..........\n"
                                                       "..........\n"
                                                       "..........\n"
                                                       "#########."}),
                         RowName);

struct TCaptionCase {
    const char* Name;
    // A CapX of 0 or more places the caption, and -1 leaves it to Alignment. CapX decides alone:
    // with CapX 0 and CapY -1 the caption still counts as placed, and its top is -1 + 1 = 0.
    int CapX, CapY;
    TAlignment Alignment;
    int Left, Top; // -1: not checked
};

class FlatCaptionTest : public FlatPaintTest, public ::testing::WithParamInterface<TCaptionCase> {};

// The top-left of a caption's box is where a letter with a stem at its left edge and a full
// height, drawn alone on a bitmap, puts its ink: the offset is measured, not assumed.
TPoint InkOffset(const TFontSpec& font) {
    TBitmap probe(40, 30);
    probe.Canvas().Brush = {Fill, bsSolid};
    // The ground must be free of the font's colour, or BoundsOf would measure more than the
    // letter.
    probe.Canvas().FillRect(Rect(0, 0, 40, 30));
    probe.Canvas().Font = font;
    // A clear brush makes TextOut draw the letter alone over the fill already laid down.
    probe.Canvas().Brush.Style = bsClear;
    probe.Canvas().TextOut(0, 0, "H");
    const TRect ink = BoundsOf(probe, font.Color);
    return {ink.Left, ink.Top};
}

// Subtracting the letter's own ink offset turns the measured ink position into the position of the
// text box. CapX 5 and CapY 2 must give 6 and 3, although that row asks for right justification: a
// placed caption ignores Alignment.
TEST_P(FlatCaptionTest, PlacedCaptionTopLeftIsOnePixelInFromCapXCapY) {
    const TCaptionCase& c = GetParam();
    TFlatState state = Flat(60, 20);
    state.Caption.Text = "H";
    state.Caption.CapX = c.CapX;
    state.Caption.CapY = c.CapY;
    state.Caption.Alignment = c.Alignment;
    const TRect ink = BoundsOf(*Paint(state), Ink);
    const TPoint offset = InkOffset(state.Caption.Font);
    // With no ink found there is no position to compare, so the test stops before the subtraction.
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_EQ(ink.Left - offset.X, c.Left);
    // The aligned row carries -1 here because its top depends on the font height; the vertical
    // centring test covers it.
    if (c.Top >= 0) {
        EXPECT_EQ(ink.Top - offset.Y, c.Top);
    }
}

INSTANTIATE_TEST_SUITE_P(, FlatCaptionTest,
                         ::testing::Values(TCaptionCase{"placed_5_2", 5, 2, taRightJustify, 6, 3},
                                           TCaptionCase{"placed_0_minus1", 0, -1, taCenter, 1, 0},
                                           TCaptionCase{"left_aligned", -1, -1, taLeftJustify, 0,
                                                        -1}),
                         RowName);

TEST_F(FlatPaintTest, AlignedCaptionIsVerticallyCentredWhateverCapY) {
    TFlatState state = Flat(134, 30);
    state.Caption.Text = "H";
    state.Caption.Alignment = taLeftJustify;
    const TRect centred = BoundsOf(*Paint(state), Ink);
    // In a placed caption this would move the top to 8; here CapX keeps its default, so both
    // paintings must match.
    state.Caption.CapY = 7;
    EXPECT_EQ(BoundsOf(*Paint(state), Ink), centred);
    // Centred: the space above the box is half of what the box leaves, rounded down.
    const int boxHeight = GetTextMetrics(state.Caption.Font).tmHeight;
    const int top = centred.Top - InkOffset(state.Caption.Font).Y;
    // A box height of 13 would give (30 - 13) / 2 = 8, leaving the odd pixel below the text.
    EXPECT_EQ(top, (30 - boxHeight) / 2);
}

// When aligned, "A&B" loses its ampersand and "&&" shrinks to one; when placed, every character is
// drawn. The aligned ink must therefore be strictly narrower for both texts.
TEST_F(FlatPaintTest, AmpersandIsAPrefixOnlyWhenAligned) {
    TFlatState state = Flat(100, 20);
    state.Caption.Alignment = taLeftJustify;
    for (const char* text : {"A&B", "&&"}) {
        state.Caption.Text = text;
        state.Caption.CapX = -1;
        const TRect aligned = BoundsOf(*Paint(state), Ink);
        state.Caption.CapX = 0;
        const TRect placed = BoundsOf(*Paint(state), Ink);
        EXPECT_LT(aligned.Width(), placed.Width()) << text;
    }
}

// The application is obtained in a member initialiser because SetUp runs only after the fixture is
// constructed, too late for the QWidget member.
class FlatWidgetTest : public FlatPaintTest {
protected:
    // Before any widget, so that each test also runs alone.
    TTestApplication& App = TestApp();
    // Members are destroyed in reverse order, so Window goes before Form, and a panel local to a
    // test goes before both.
    TComponent Form;
    QWidget Window;
};

TEST_F(FlatWidgetTest, BorderThickKeepsToOneToSix) {
    TqbFlat flat(&Form, &Window);
    EXPECT_EQ(flat.size(), QSize(100, 30));
    // After this run of outside values the thickness must still read 1; the same check is made
    // below at the upper end, where 7 must leave 6.
    for (int value : {0, 7, -1})
        flat.SetBorderThick(value);
    EXPECT_EQ(flat.BorderThick(), 1);
    flat.SetBorderThick(6);
    flat.SetBorderThick(7);
    EXPECT_EQ(flat.BorderThick(), 6);
}

TEST_F(FlatWidgetTest, BorderTakesPaletteDarkestShadeUntilThePaletteGoes) {
    TqbFlat flat(&Form, &Window);
    flat.resize(10, 5);
    flat.SetBorder(brLeft);
    // Form is the owner, yet the palette is deleted by hand below while the panel still refers to
    // it.
    auto* palette = new TqbPalette(&Form);
    palette->SetShade(TqbPalette::EDarkest, clGray);
    flat.SetColorPalette(palette);
    TBitmap bitmap;
    flat.PaintTo(bitmap);
    // Row 2 of column 0 lies on the left border, the only side switched on.
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 2), clGray);
    delete palette;
    // The panel must have dropped its pointer by now, since the next PaintTo would otherwise read
    // a destroyed palette.
    EXPECT_EQ(flat.ColorPalette(), nullptr);
    flat.PaintTo(bitmap);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 2), clBlack);
}

TEST_F(FlatWidgetTest, PointerEnteringAndLeavingFiresOneEventEach) {
    Window.resize(300, 100);
    TqbFlat flat(&Form, &Window);
    // The panel covers x 50 to 183 and y 20 to 34 of the window, so (60, 25) and (70, 27) are
    // inside while (10, 10) and (10, 80) are outside.
    flat.setGeometry(50, 20, 134, 15);
    int enters = 0, leaves = 0, clicks = 0;
    // The comparison adds 1 only if the sender is this very panel, so an event reported for
    // another box would leave the count short.
    flat.OnMouseEnter = [&](TqbBox* sender) { enters += sender == &flat; };
    flat.OnMouseLeave = [&](TqbBox* sender) { leaves += sender == &flat; };
    flat.OnClick = [&](TqbBox*) { ++clicks; };
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    // Starting outside makes the next move a real crossing; the move after that stays inside and
    // must not fire again.
    QTest::mouseMove(&Window, QPoint(10, 10));
    QTest::mouseMove(&Window, QPoint(60, 25));
    QTest::mouseMove(&Window, QPoint(70, 27));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 0);
    // This point is relative to the panel and equals (70, 27) in the window, where the pointer
    // already is, so the click causes no extra crossing.
    QTest::mouseClick(&flat, Qt::LeftButton, {}, QPoint(20, 7));
    EXPECT_EQ(clicks, 1);
    QTest::mouseMove(&Window, QPoint(10, 80));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

} // namespace
