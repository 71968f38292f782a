/*
 * Checks how a TFontSpec turns into a Qt font and what that font measures and draws. Tables cover
 * the point sizes, the installed faces that stand in for the requested ones, and texts that have
 * to fit a fixed width. Other tests compare GetTextMetrics with QFontMetrics on the same font, or
 * draw into a TBitmap and read its pixels back.
 */
#include "platform/draw/Fonts.h"
#include "platform/draw/Canvas.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TFontSpec Font(const char* face, int points) {
    return TFontSpec::Of(QString::fromUtf8(face), points);
}

struct TSizeCase {
    const char* Name;
    int Points;
    int Height;
};

class FontSizeTest : public ::testing::TestWithParam<TSizeCase> {};

// A height is points * 96 / 72, rounded and negated: 8 points are 10.67 pixels, so -11. Reading
// the size back has to round as well, since 13 pixels are 9.75 points and must give 10.
TEST_P(FontSizeTest, PointsBecomeNegativePixelHeightsAt96Dpi) {
    TFontSpec fontSpec;
    fontSpec.SetSize(GetParam().Points);
    EXPECT_EQ(fontSpec.Height, GetParam().Height);
    EXPECT_EQ(fontSpec.Size(), GetParam().Points);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontSizeTest,
                         ::testing::Values(TSizeCase{"Points8", 8, -11},
                                           TSizeCase{"Points9", 9, -12},
                                           TSizeCase{"Points10", 10, -13},
                                           TSizeCase{"Points12", 12, -16}),
                         RowName);

struct TFaceCase {
    const char* Name;
    const char* Face;
    const char* Installed; // the face that must answer for it
    int PixelSize;         // at 9 points
};

class FaceTest : public ::testing::TestWithParam<TFaceCase> {};

TEST_P(FaceTest, SubstitutesAnInstalledFace) {
    TestApp();
    const QFont font = ToQFont(Font(GetParam().Face, 9));
    EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(GetParam().Installed));
    EXPECT_EQ(font.pixelSize(), GetParam().PixelSize);
    // The strategy is a set of flags, so only this bit is tested and others may be set beside it.
    EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);
    EXPECT_FALSE(font.kerning());
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceTest,
                         ::testing::Values(TFaceCase{"Gulimche", "굴림체", "NanumGothicCoding", 12},
                                           TFaceCase{"MsSansSerif", "MS Sans Serif",
                                                     "Liberation Sans Narrow", 11},
                                           TFaceCase{"Arial", "Arial", "Liberation Sans", 12}),
                         RowName);

// A result cell is 60 pixels wide and its text starts 2 pixels in; the longest dotted address
// must end left of the cell's last pixel column, as the next cell's line covers it.
TEST(Fonts, GridFaceDrawsLongestDottedAddressInsideItsCell) {
    TestApp();
    constexpr int CellWidth = 60;
    // The bitmap is 20 pixels wider than the cell, so that text running over the cell's edge is
    // still drawn and found by the scan below instead of being clipped away.
    TBitmap cell(CellWidth + 20, 32);
    cell.Canvas().Brush = {clWhite, bsSolid};
    cell.Canvas().FillRect(Rect(0, 0, cell.Width(), cell.Height()));
    cell.Canvas().Font = Font("MS Sans Serif", 8);
    cell.Canvas().Font.Color = clBlack;
    // The text starts at 2, so a width of 57 ends before column 59, the cell's last. This checks
    // the measured width; the scan below checks the ink itself.
    EXPECT_LE(cell.Canvas().TextWidth("192.168.1.150"), CellWidth - 3);
    cell.Canvas().TextOut(2, 15, "192.168.1.150");
    // The rightmost black column; it stays 0 if nothing is drawn, which the last check catches.
    int right = 0;
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x)
            if (cell.Canvas().Pixel(x, y) == clBlack)
                right = std::max(right, x);
    EXPECT_LT(right, CellWidth - 1);
    EXPECT_GT(right, CellWidth / 2); // the text was drawn at all
}

struct TDesignWidthCase {
    const char* Name;
    const char* Face;
    bool Bold;
    const char* Text;
    int Width; // the component's design width
};

class DesignWidthTest : public ::testing::TestWithParam<TDesignWidthCase> {};

TEST_P(DesignWidthTest, TextFitsItsDesignWidth) {
    TestApp();
    const TDesignWidthCase& c = GetParam();
    // One pixel is enough: the bitmap only supplies a canvas to measure with, and nothing is
    // drawn.
    TBitmap bitmap(1, 1);
    bitmap.Canvas().Font = TFontSpec::Of(QString::fromUtf8(c.Face), 8, {.Bold = c.Bold});
    const int width = bitmap.Canvas().TextWidth(QString::fromUtf8(c.Text));
    EXPECT_LE(width, c.Width);
}

INSTANTIATE_TEST_SUITE_P(
    , DesignWidthTest,
    ::testing::Values(TDesignWidthCase{"title", "MS Sans Serif", true, "IP Scanner", 64},
                      TDesignWidthCase{"link_address", "Arial", true, "www.lumvex.example", 134}),
    RowName);

// Looks only at the list of substitutes, not at a resolved font. A name that is not known must get
// the Korean face too, so that Hangul in such a text has a face to come from.
TEST(Fonts, LatinFacesFallBackToAKoreanFace) {
    for (const char* face : {"MS Sans Serif", "Arial", "Some Unknown Face"})
        EXPECT_TRUE(
            SubstituteFaces(QString::fromUtf8(face)).contains(QStringLiteral("NanumGothic")))
            << face;
}

// The console counts cells: in its face every Latin character is one average width and every
// Hangul or Hanja character exactly two.
TEST(Fonts, ConsoleFaceHasDoubleWidthHangul) {
    TestApp();
    const TFontSpec fontSpec = Font("굴림체", 9);
    const TTextMetric tm = GetTextMetrics(fontSpec);
    const QFontMetrics metrics(ToQFont(fontSpec));
    // Were the average width 0, the comparisons below would also hold for a font whose characters
    // all have no width.
    ASSERT_GT(tm.tmAveCharWidth, 0);
    for (char c = ' '; c <= '~'; ++c)
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), tm.tmAveCharWidth) << c;
    for (const char* wide : {"가", "힣", "검", "漢", "ㄱ"})
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8(wide)), 2 * tm.tmAveCharWidth)
            << wide;
    const QString line = QString::fromUtf8("IP 검색을 시작합니다.");
    // Counted in cells: "IP " takes 3, the eight Hangul 16, the second space and the full stop 2,
    // together 21.
    EXPECT_EQ(metrics.horizontalAdvance(line), 21 * tm.tmAveCharWidth);
}

TEST(Fonts, MetricsComeFromTheFont) {
    TestApp();
    for (const char* face : {"굴림체", "MS Sans Serif", "Arial"}) {
        const TFontSpec fontSpec = Font(face, 9);
        const TTextMetric tm = GetTextMetrics(fontSpec);
        const QFontMetrics metrics(ToQFont(fontSpec));
        // The height is ascent plus descent only; the space between lines is reported apart, as
        // tmExternalLeading.
        EXPECT_EQ(tm.tmHeight, metrics.ascent() + metrics.descent()) << face;
        EXPECT_EQ(tm.tmAscent, metrics.ascent()) << face;
        EXPECT_GE(tm.tmExternalLeading, 0) << face;
        // The average width is defined here as the advance of a small x, not as a mean over the
        // characters.
        EXPECT_EQ(tm.tmAveCharWidth, metrics.horizontalAdvance(QLatin1Char('x'))) << face;
        EXPECT_GE(tm.tmHeight, 12) << face; // at least the em of 9 points
    }
}

TEST(Fonts, LargerSizesGiveLargerMetrics) {
    TestApp();
    const TTextMetric small = GetTextMetrics(Font("굴림체", 9));
    const TTextMetric large = GetTextMetrics(Font("굴림체", 18));
    EXPECT_GT(large.tmHeight, small.tmHeight);
    EXPECT_GT(large.tmAveCharWidth, small.tmAveCharWidth);
}

// The sign of Height selects its meaning: negative is the size of the em, as SetSize stores it,
// and positive is the whole cell, ascent plus descent. One pixel of tolerance leaves room for
// rounding.
TEST(Fonts, PositiveHeightIsTheCellHeight) {
    TestApp();
    TFontSpec fontSpec = Font("굴림체", 9);
    fontSpec.Height = 20;
    EXPECT_NEAR(GetTextMetrics(fontSpec).tmHeight, 20, 1);
}

TEST(Fonts, BoldChangesTheDrawing) {
    TestApp();
    TBitmap bitmap(60, 20);
    // Repaints the whole bitmap and sets the font anew on each call, so the two counts do not
    // depend on which call runs first. Only pure white pixels count as ink.
    auto inkOf = [&](bool bold) {
        bitmap.Canvas().Brush = {clBlack, bsSolid};
        bitmap.Canvas().FillRect(Rect(0, 0, 60, 20));
        bitmap.Canvas().Font = Font("MS Sans Serif", 8);
        bitmap.Canvas().Font.Color = clWhite;
        bitmap.Canvas().Font.Style.Bold = bold;
        bitmap.Canvas().TextOut(1, 1, QStringLiteral("IP Scan"));
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                n += bitmap.Canvas().Pixel(x, y) == clWhite;
        return n;
    };
    EXPECT_GT(inkOf(true), inkOf(false));
}

} // namespace

namespace {

// The header's title, 8-point bold: stems two pixels wide, and the blank columns between the
// letters of one word all within a pixel of each other.
TEST(Fonts, TitleFaceIsBoldAndEvenlySpaced) {
    TestApp();
    TBitmap bitmap(80, 16);
    Fill(bitmap, clWhite);
    bitmap.Canvas().Font = TFontSpec::Of("MS Sans Serif", 8, {.Bold = true});
    bitmap.Canvas().Font.Color = clBlack;
    bitmap.Canvas().TextOut(1, 1, "IP Scanner");
    // Runs of columns with ink, and the blank runs between them.
    std::vector<int> inkRuns, gaps;
    // Widths of the current ink run and of the current blank run, in columns. Two inked columns,
    // one blank and then ink again store a run of 2 and a gap of 1.
    int run = 0;
    int blank = 0;
    for (int x = 0; x < bitmap.Width(); ++x) {
        if (CountPixels(bitmap, clBlack, Rect(x, 0, x + 1, 16)) > 0) {
            // A gap is stored when the next run begins, and only if a run came before it. So
            // neither the left margin nor the blank columns after the last letter count as gaps.
            if (run == 0 && !inkRuns.empty())
                gaps.push_back(blank);
            ++run;
            blank = 0;
        } else {
            // A run is stored at the first blank column after it, so the bitmap has to be wider
            // than the text for the last letter to be counted.
            if (run > 0)
                inkRuns.push_back(run);
            run = 0;
            ++blank;
        }
    }
    // One run for each of the nine letters. This has to be an ASSERT: nine runs mean at least
    // eight gaps, and without six of them the iterator gaps.end() - 6 below would be out of range.
    ASSERT_GE(inkRuns.size(), 9u);
    EXPECT_GE(inkRuns[0], 2) << "the I is one pixel thin";
    // "Scanner": the gaps after the space, between its seven letters.
    const std::vector<int> word(gaps.end() - 6, gaps.end());
    // Compares the widest gap with the narrowest, so the spacing may be of any size as long as it
    // is even.
    EXPECT_LE(*std::max_element(word.begin(), word.end()) -
                  *std::min_element(word.begin(), word.end()),
              1);
}

} // namespace
