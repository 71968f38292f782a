/*
 * Checks that a TColor is the number a form stores, with red in the low byte, and that it converts
 * to and from Qt's QRgb. One table compares named and mixed colours with their decimal values. The
 * later tests take a colour apart again and resolve system colours, which ColorToRGB looks up in
 * the application's palette.
 */
#include "platform/draw/Color.h"
#include "tests/RowName.h"
#include "tests/TestApp.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

struct TStoredColor {
    const char* Name;
    TColor Color;
    std::uint32_t Stored; // the decimal value a form stores
};

class StoredColorTest : public ::testing::TestWithParam<TStoredColor> {};

TEST_P(StoredColorTest, EncodesRedInTheLowByte) {
    EXPECT_EQ(GetParam().Color, GetParam().Stored);
}

// Mixed colours show the byte order: RGB(255, 128, 0) is 255 + 128 * 256 = 33023.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredColorTest,
    ::testing::Values(TStoredColor{"Black", clBlack, 0}, TStoredColor{"Red", clRed, 255},
                      TStoredColor{"Green", clGreen, 32768}, TStoredColor{"Lime", clLime, 65280},
                      TStoredColor{"Yellow", clYellow, 65535},
                      TStoredColor{"Gray", clGray, 8421504},
                      TStoredColor{"Silver", clSilver, 12632256},
                      TStoredColor{"White", clWhite, 16777215},
                      TStoredColor{"Orange", RGB(255, 128, 0), 33023},
                      TStoredColor{"LightGreen", RGB(175, 255, 162), 10682287},
                      TStoredColor{"DialogGrey", RGB(239, 239, 231), 15200239}),
    RowName);

TEST(Color, ChannelsRoundTrip) {
    // Three different channel values, so that a swap of any two shows. QRgb holds red above blue,
    // so the conversion has to reorder the bytes.
    const TColor c = RGB(12, 34, 56);
    EXPECT_EQ(GetRValue(c), 12);
    EXPECT_EQ(GetGValue(c), 34);
    EXPECT_EQ(GetBValue(c), 56);
    EXPECT_EQ(ToQRgb(c), qRgb(12, 34, 56));
    EXPECT_EQ(FromQRgb(qRgb(12, 34, 56)), c);
}

TEST(Color, RgbColoursPassThroughColorToRGB) {
    TestApp();
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_TRUE(IsSystemColor(clBtnFace));
}

TEST(Color, SystemColoursResolveThroughTheApplicationPalette) {
    TestApp();
    // The palette belongs to the whole application, so it is put back at the end. The checks
    // between are EXPECT, not ASSERT, so a failing one still reaches that line.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Button, QColor(7, 8, 9));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(ColorToRGB(clWindow), RGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clWindowText), RGB(4, 5, 6));
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(7, 8, 9));
    EXPECT_EQ(ToQRgb(clBtnFace), qRgb(7, 8, 9));
    QGuiApplication::setPalette(saved);
}

} // namespace
