#include "platform/draw/PixelFace.h"
#include "platform/draw/Canvas.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const TFontSpec GridFont = TFontSpec::Of("MS Sans Serif", 8);

struct TShapesCase {
    const char* Name;
    const char* Text;
    int Shapes; // one per character, two for i and j
};

// At every device pixel ratio the bitmap face drawn for it.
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
        ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0)),
    ShapesRowName);

std::string RatioName(double ratio) {
    return "at" + std::to_string(int(ratio * 100));
}

TBitmap* DrawnText(TBitmap& bitmap, const QString& text) {
    Fill(bitmap, clWhite);
    bitmap.Canvas().Font = GridFont;
    bitmap.Canvas().Font.Color = clBlack;
    bitmap.Canvas().TextOut(2, 2, text);
    return &bitmap;
}

struct TStrokeCase {
    double Ratio;
    // Device pixels of a one-pixel stroke. At 1.25 a window pixel is one device pixel or two,
    // and so is a stroke: thinning one would cut it from the strokes it meets.
    int Thinnest;
    int Thickest;
};

class PixelFaceRatioTest : public ::testing::TestWithParam<TStrokeCase> {
protected:
    void SetUp() override { TestApp(); }
};

// Each character of these texts is one run of inked columns, so the blank columns between the
// runs are the spacing: at every ratio each gap is the one at one device pixel per pixel,
// scaled, within a device pixel ("vm" does not read "v m", nor "host01.lab"
// "host 01.lab").
TEST_P(PixelFaceRatioTest, CharactersAreEvenlySpaced) {
    const double ratio = GetParam().Ratio;
    for (const char* ascii : {"vm", "host01.lab", "192.168.100.254", "8B0Ooa.ws"}) {
        const QString text = QString::fromLatin1(ascii);
        TBitmap plain(120, 20), scaled(120, 20, ratio);
        const TRect area = Rect(0, 0, 120, 20);
        const auto designed = GapsBetween(InkColumnRuns(*DrawnText(plain, text), area, clWhite));
        const auto runs = InkColumnRuns(*DrawnText(scaled, text), area, clWhite);
        ASSERT_EQ(runs.size(), std::size_t(text.size())) << ascii;
        const auto gaps = GapsBetween(runs);
        for (std::size_t i = 0; i < gaps.size(); ++i)
            EXPECT_LE(std::abs(gaps[i] - designed[i] * ratio), 1.0)
                << ascii << ": gap " << i << " is " << gaps[i] << " device pixels";
    }
}

// Every one-pixel stroke is equally thick, at least as thick as a window pixel rounded (at 2
// no stem is one device pixel): the text is as dark as at one device pixel per pixel.
TEST_P(PixelFaceRatioTest, StemsAreEquallyThick) {
    TBitmap bitmap(60, 20, GetParam().Ratio);
    const auto runs = InkColumnRuns(*DrawnText(bitmap, "lI|il!"), Rect(0, 0, 60, 20), clWhite);
    ASSERT_EQ(runs.size(), 6u);
    const auto thick = [](int pixels) {
        return pixels >= GetParam().Thinnest && pixels <= GetParam().Thickest;
    };
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_PRED1(thick, runs[i].End - runs[i].Begin) << "character " << i;
    // The rows too: the bar of "-" and the three of "E".
    TBitmap bars(20, 20, GetParam().Ratio);
    DrawnText(bars, "E");
    int inRun = 0;
    std::vector<int> heights;
    for (int y = 0; y < bars.Image().height(); ++y) {
        const bool ink = (bars.Image().pixel(bars.Canvas().ToDevice(4), y) & 0xFFFFFF) == 0;
        if (ink)
            ++inRun;
        else if (inRun > 0)
            heights.push_back(std::exchange(inRun, 0));
    }
    ASSERT_EQ(heights.size(), 3u);
    for (const int height : heights)
        EXPECT_PRED1(thick, height);
}

// At one device pixel per pixel the boxes cover the glyph's own pixels and no others.
TEST(PixelFace, AtOneItsBoxesAreItsPixels) {
    const TPixelGlyph& glyph = *FindPixelGlyph(U'8');
    std::set<std::pair<int, int>> covered;
    ForEachPixelGlyphBox(glyph, 3, 4, 1.0, [&](const TDeviceBox& box) {
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                covered.emplace(x - 3, y - 4);
    });
    EXPECT_EQ(covered.size(), 16u);
    for (const auto& [x, y] : covered)
        EXPECT_TRUE(glyph.Rows[y] & (0x80u >> x)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Ratios, PixelFaceRatioTest,
                         ::testing::Values(TStrokeCase{1.0, 1, 1}, TStrokeCase{1.25, 1, 2},
                                           TStrokeCase{1.5, 2, 2}, TStrokeCase{1.75, 2, 2},
                                           TStrokeCase{2.0, 2, 2}),
                         [](const auto& info) { return RatioName(info.param.Ratio); });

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
