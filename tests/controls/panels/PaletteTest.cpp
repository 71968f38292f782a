/*
 * Pins down what writing a palette shade sets off besides storing it. While the owner is
 * designing, writing the end shades recomputes the three between them, and a write repaints the
 * owner's boxes at once; at run time it only stores the value. The tests switch modes through
 * SetDesigning on the owning component.
 */
#include "controls/panels/QbPal.h"
#include "controls/panels/qbFlat.h"
#include "tests/PaintCounter.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>

namespace {

struct TShadeCase {
    const char* Name;
    TColor Brightest, Darkest;
    TColor Bright, Face, Dark;
};

class DeriveShadesTest : public ::testing::TestWithParam<TShadeCase> {};

TEST_P(DeriveShadesTest, DerivesTheMiddleShadesWhileDesigning) {
    const TShadeCase& c = GetParam();
    TComponent form;
    form.SetDesigning(true);
    TqbPalette palette(&form);
    // The middle shades are right only after both ends are written; after this first write the
    // dark end is still black.
    palette.SetShade(TqbPalette::ABrightest, c.Brightest);
    palette.SetShade(TqbPalette::EDarkest, c.Darkest);
    EXPECT_EQ(palette.BBrightColor(), c.Bright);
    EXPECT_EQ(palette.CFaceColor(), c.Face);
    EXPECT_EQ(palette.DDarkColor(), c.Dark);
    EXPECT_EQ(palette.ABrightestColor(), c.Brightest);
    EXPECT_EQ(palette.EDarkestColor(), c.Darkest);
}

// Each channel moves in steps of a fifth of the difference, truncated: 200 to 10 gives 38, hence
// 162, 124 and 86. From 0 to 7 the step is -7 / 5 = -1, giving 1, 2 and 3; rounding down would
// give 2, 4 and 6.
INSTANTIATE_TEST_SUITE_P(
    , DeriveShadesTest,
    ::testing::Values(TShadeCase{"white_to_black", RGB(255, 255, 255), RGB(0, 0, 0),
                                 RGB(204, 204, 204), RGB(153, 153, 153), RGB(102, 102, 102)},
                      TShadeCase{"per_channel_steps", RGB(200, 100, 50), RGB(10, 20, 30),
                                 RGB(162, 84, 46), RGB(124, 68, 42), RGB(86, 52, 38)},
                      TShadeCase{"darker_brightest_truncates_toward_zero", RGB(0, 0, 0),
                                 RGB(7, 7, 7), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)}),
    RowName);

TEST(PaletteTest, NewPaletteIsBlack) {
    const TqbPalette palette;
    for (int i = 0; i < TqbPalette::ShadeCount; ++i)
        EXPECT_EQ(palette.Shade(TqbPalette::TShadeIndex(i)), clBlack);
}

TEST(PaletteTest, RunTimeWriteOnlyStores) {
    TComponent form;
    TqbPalette palette(&form);
    palette.SetShade(TqbPalette::ABrightest, clWhite);
    EXPECT_EQ(palette.BBrightColor(), clBlack);
}

TEST(PaletteTest, DesignTimeWriteRepaintsEveryBoxOfTheOwner) {
    TestApp();
    QWidget window;
    window.resize(120, 40);
    TComponent form;
    TqbPalette palette(&form);
    TqbPalette otherPalette(&form);
    auto* box = new TqbFlat(&form, &window);
    box->SetColorPalette(&otherPalette);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Paints still pending from showing the window must be used up before counting starts.
    QApplication::processEvents();
    TPaintCounter paints;
    paints.Watch(box);

    palette.SetShade(TqbPalette::CFace, clRed);
    EXPECT_EQ(paints[box], 0);
    form.SetDesigning(true);
    // A middle shade derives nothing but still repaints, also a box of another palette.
    palette.SetShade(TqbPalette::CFace, clRed);
    // No events are processed after the write, so the repaint must be immediate. The shade was
    // already red, so an unchanged value repaints too.
    EXPECT_EQ(paints[box], 1);
    EXPECT_EQ(palette.BBrightColor(), clBlack);
}

} // namespace
