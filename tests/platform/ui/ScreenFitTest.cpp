/*
 * Checks three calculations: the ratio at which a window of the design size fits a screen, the
 * factors that bring screens to their wanted ratios under a global factor, and the point where a
 * window is placed. Sizes, ratios and areas are passed in as values, so no real screen is
 * involved.
 */
#include "platform/ui/ScreenFit.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Multiplied by a ratio this gives device pixels: at 1.25 the window needs 1152.5 by 923.75.
const QSize Design(922, 739);

struct TFitCase {
    const char* Name;
    QSize Available; // device pixels
    double ScreenRatio;
    double Ratio;
};

class FittingRatioTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(FittingRatioTest, IsTheLargestThatFits) {
    const TFitCase& c = GetParam();
    // Exact comparison works because the expected ratios are whole numbers or quarters, which a
    // double holds exactly.
    EXPECT_EQ(FittingRatio(c.Available, Design, c.ScreenRatio), c.Ratio);
}

// At 1.5 the height is 1108.5, too much for 1080, so the first row drops to 1.25. The screen's own
// ratio is the ceiling and 1 the floor, even where 1 does not fit. TooTallAtThree goes straight to
// 2, although 2.5 would need only 1847.5 of the 2160.
INSTANTIATE_TEST_SUITE_P(Screens, FittingRatioTest,
                         ::testing::Values(TFitCase{"FullHdAtOneAndAHalf", {1920, 1080}, 1.5, 1.25},
                                           TFitCase{"QhdAtTwo", {2560, 1440}, 2, 1.75},
                                           TFitCase{"UxgaAtTwo", {1600, 1200}, 2, 1.5},
                                           TFitCase{"FitsAtItsOwn", {3840, 2160}, 2, 2},
                                           TFitCase{"FitsAtThreeItsOwn", {3840, 2400}, 3, 3},
                                           TFitCase{"TooTallAtThree", {3840, 2160}, 3, 2},
                                           TFitCase{"NothingFits", {800, 600}, 1.5, 1},
                                           TFitCase{"OneFitsExactly", {922, 739}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScreenFactors, NoneWhereEveryScreenHasItsRatio) {
    // An entry holds a name, the ratio the screen has and the one wanted. Where the last two agree
    // no factors are given, even for b, whose 1 differs from the global 1.5.
    EXPECT_EQ(ScreenFactorsFor({{"a", 1.5, 1.5}, {"b", 1, 1}}, 1.5), std::nullopt);
}

// Multiplied by the global factor each reaches its wanted ratio, not a hair below it.
TEST(ScreenFactors, ReachTheWantedRatioUnderTheGlobalFactor) {
    const auto factors = ScreenFactorsFor({{"a", 1.5, 1.25}, {"b", 1.5, 1.5}}, 1.5);
    ASSERT_TRUE(factors);
    const QStringList each = factors->split(';');
    ASSERT_EQ(each.size(), 2);
    // 1.25 / 1.5 is 0.8333..., which no decimal text holds exactly, so it must not be cut short;
    // the next check limits the excess.
    EXPECT_GE(each[0].toDouble() * 1.5, 1.25);
    EXPECT_LT(each[0].toDouble() * 1.5, 1.2500001);
    EXPECT_EQ(each[1].toDouble(), 1.0);
}

TEST(ScreenFactors, ScreensOfOneNameShareTheSmallest) {
    const auto factors = ScreenFactorsFor({{"screen", 2, 1.5}, {"screen", 2, 2}}, 1);
    ASSERT_TRUE(factors);
    // Under a global factor of 1 the factor is the wanted ratio itself, so 1.5 and 2 both become
    // 1.5.
    EXPECT_EQ(*factors, "1.5;1.5");
}

// Without a Wanted point the window is centred.
struct TPlaceCase {
    const char* Name;
    QRect Available;
    QSize Size;
    std::optional<QPoint> Wanted;
    QPoint Place;
};

class PlaceWithinTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(PlaceWithinTest, KeepsTheWindowAndItsCaptionOnTheArea) {
    const TPlaceCase& c = GetParam();
    EXPECT_EQ(PlaceWithin(c.Available, c.Size, c.Wanted), c.Place);
}

// Centring halves the free space and drops the fraction: (1920 - 922) / 2 is 499 and (1080 - 739)
// / 2 is 170. The area's origin is added, so the second screen gives 1920 + 179 = 2099. At a
// height of 720 the centred top would be negative, so it is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceWithinTest,
    ::testing::Values(
        TPlaceCase{"Centred", QRect(0, 0, 1920, 1080), {922, 739}, std::nullopt, {499, 170}},
        TPlaceCase{"CentredBelowAPanel", QRect(0, 30, 1920, 1050), {922, 739}, {}, {499, 185}},
        TPlaceCase{
            "RememberedWhereItFits", QRect(0, 0, 1920, 1080), {922, 739}, QPoint(40, 30), {40, 30}},
        TPlaceCase{"RememberedOffTheAreaIsCentred",
                   QRect(0, 0, 1920, 1080),
                   {922, 739},
                   QPoint(1500, 900),
                   {499, 170}},
        TPlaceCase{
            "TooTallKeepsItsCaption", QRect(0, 0, 1280, 720), {922, 739}, std::nullopt, {179, 0}},
        TPlaceCase{
            "OnASecondScreen", QRect(1920, 0, 1280, 1024), {922, 739}, std::nullopt, {2099, 142}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
