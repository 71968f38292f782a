#include "platform/draw/PixelFace.h"
#include "platform/draw/Canvas.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const TFontSpec GridFont = TFontSpec::Of("MS Sans Serif", 8);

struct TShapesCase {
    const char* Name;
    const char* Text;
    int Shapes; // one per character, two for i and j
};

// At every device pixel ratio: at 1 the bitmap face, above it the outline face at the bitmap
// face's places.
class PixelFaceShapesTest : public ::testing::TestWithParam<std::tuple<TShapesCase, double>> {};

TEST_P(PixelFaceShapesTest, EveryCharacterIsAShapeOfItsOwn) {
    TestApp();
    const auto& [c, ratio] = GetParam();
    TBitmap bitmap(200, 20, ratio);
    Fill(bitmap, clWhite);
    bitmap.Canvas().Font = GridFont;
    bitmap.Canvas().Font.Color = clBlack;
    bitmap.Canvas().Brush.Style = bsClear;
    bitmap.Canvas().TextOut(2, 2, QString::fromUtf8(c.Text));
    EXPECT_EQ(CountShapes(bitmap, Rect(0, 0, 200, 20), clWhite), c.Shapes);
}

std::string ShapesRowName(const ::testing::TestParamInfo<std::tuple<TShapesCase, double>>& info) {
    const double ratio = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).Name) + "_at" + std::to_string(int(ratio * 10));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PixelFaceShapesTest,
    ::testing::Combine(
        ::testing::Values(TShapesCase{"short_address", "10.77.0.2", 9},
                          TShapesCase{"longest_address", "192.168.1.150", 13},
                          TShapesCase{"host_name", "host01.lab", 10},
                          TShapesCase{"dashed_name", "printer-01.lab", 15},
                          TShapesCase{"underscored_name", "NAS_Backup-2", 12},
                          TShapesCase{"lower_case", "abcdefghijklmnopqrstuvwxyz", 28},
                          TShapesCase{"upper_case", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26},
                          TShapesCase{"digits", "0123456789", 10}),
        ::testing::Values(1.0, 1.5, 2.0)),
    ShapesRowName);

// A result cell is 60 pixels wide and its text starts 2 pixels in: the longest dotted address
// keeps its width at every ratio and ends left of the cell's last column.
TEST(PixelFace, LongestDottedAddressFitsItsCellAtEveryRatio) {
    TestApp();
    for (const double ratio : {1.0, 1.5, 2.0}) {
        TBitmap cell(80, 32, ratio);
        Fill(cell, clWhite);
        cell.Canvas().Font = GridFont;
        cell.Canvas().Font.Color = clBlack;
        EXPECT_EQ(cell.Canvas().TextWidth("192.168.1.150"), 56);
        cell.Canvas().TextOut(2, 15, "192.168.1.150");
        const TRect ink = BoundsOf(cell, clBlack);
        EXPECT_LT(ink.Right, 59) << "at " << ratio;
        EXPECT_GT(ink.Right, 40) << "at " << ratio;
    }
}

TEST(PixelFace, HasPrintableAsciiOnly) {
    for (char32_t c = U' '; c <= U'~'; ++c)
        EXPECT_NE(FindPixelGlyph(c), nullptr) << int(c);
    EXPECT_EQ(FindPixelGlyph(U'\x7F'), nullptr);
    EXPECT_EQ(FindPixelGlyph(U'가'), nullptr);
}

// A text with a character the face lacks is drawn whole in the outline face.
TEST(PixelFace, ATextWithAnotherCharacterTakesTheOutlineFace) {
    TestApp();
    TBitmap bitmap(1, 1);
    bitmap.Canvas().Font = GridFont;
    EXPECT_EQ(bitmap.Canvas().TextWidth("abc"), PixelTextWidth(u"abc"));
    EXPECT_GT(bitmap.Canvas().TextWidth(QString::fromUtf8("abc가")), PixelTextWidth(u"abc"));
}

} // namespace
