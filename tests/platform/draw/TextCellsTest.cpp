#include "platform/draw/TextCells.h"
#include "tests/RowName.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct TCellCase {
    const char* Name;
    char32_t Char;
    int Cells;
};

class CharCellsTest : public ::testing::TestWithParam<TCellCase> {};

TEST_P(CharCellsTest, WideAndFullWidthTakeTwoCells) {
    EXPECT_EQ(CharCells(GetParam().Char), GetParam().Cells);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CharCellsTest,
    ::testing::Values(
        TCellCase{"Latin", U'A', 1}, TCellCase{"Space", U' ', 1},
        TCellCase{"CarriageReturn", U'\r', 1}, TCellCase{"Accented", U'\u00E9', 1},
        TCellCase{"Euro", U'\u20AC', 1}, TCellCase{"BoxDrawing", U'\u2500', 1},
        TCellCase{"HangulFirst", U'\uAC00', 2}, TCellCase{"HangulLast", U'\uD7A3', 2},
        TCellCase{"AfterHangul", U'\uD7A4', 1}, TCellCase{"JamoLeading", U'\u1100', 2},
        TCellCase{"JamoVowel", U'\u1160', 1}, TCellCase{"CompatibilityJamo", U'\u3131', 2},
        TCellCase{"IdeographicSpace", U'\u3000', 2}, TCellCase{"Hanja", U'\u6F22', 2},
        TCellCase{"YijingSymbol", U'\u4DC0', 1}, TCellCase{"CompatibilityIdeograph", U'\uF900', 2},
        TCellCase{"FullWidthA", U'\uFF21', 2}, TCellCase{"HalfWidthKatakana", U'\uFF61', 1},
        TCellCase{"FullWidthWon", U'\uFFE6', 2}, TCellCase{"ExtensionB", U'\U00020000', 2}),
    RowName);

TEST(TextCells, CountsCodePointsNotUnits) {
    EXPECT_EQ(TextCells(u"IP 검색"), 7);
    EXPECT_EQ(TextCells(u"\U00020000x"), 3); // a surrogate pair is one wide character
    EXPECT_EQ(TextCells(u""), 0);
    const QString pair = QString::fromUcs4(U"\U00020000");
    EXPECT_EQ(CodePointAt(pair, 0).Value, U'\U00020000');
    EXPECT_EQ(CodePointAt(pair, 0).Units, 2);
}

TEST(TextCells, LoneSurrogateIsOneNarrowCharacter) {
    const QString lone(QChar(0xD800));
    EXPECT_EQ(CodePointAt(lone, 0).Units, 1);
    EXPECT_EQ(TextCells(lone), 1);
}

} // namespace
