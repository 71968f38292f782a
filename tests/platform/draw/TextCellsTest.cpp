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

// The expected cells are the character's bytes in the Korean code page (the code in the
// comment), or for a character outside it its East Asian width.
TEST_P(CharCellsTest, TakesItsKoreanCodePageBytesOrItsWidth) {
    EXPECT_EQ(CharCells(GetParam().Char), GetParam().Cells);
}

// Their bytes in the code page: ─ A6A1, α A5E1, ① A8E7, → A1E6, € A2E6, · A1A4, ° A1C6,
// 가 B0A1, 힣 C652, ㄱ A4A1, ideographic space A1A1, 漢 F9D3, 豈 CBD0, Ａ A3C1, ￦ A3DC.
INSTANTIATE_TEST_SUITE_P(
    Characters, CharCellsTest,
    ::testing::Values(
        TCellCase{"Latin", U'A', 1}, TCellCase{"Space", U' ', 1},
        TCellCase{"CarriageReturn", U'\r', 1}, TCellCase{"BoxDrawing", U'\u2500', 2},
        TCellCase{"GreekAlpha", U'\u03B1', 2}, TCellCase{"CircledDigitOne", U'\u2460', 2},
        TCellCase{"RightArrow", U'\u2192', 2}, TCellCase{"Euro", U'\u20AC', 2},
        TCellCase{"MiddleDot", U'\u00B7', 2}, TCellCase{"Degree", U'\u00B0', 2},
        TCellCase{"HangulFirst", U'\uAC00', 2}, TCellCase{"HangulLast", U'\uD7A3', 2},
        TCellCase{"CompatibilityJamo", U'\u3131', 2}, TCellCase{"IdeographicSpace", U'\u3000', 2},
        TCellCase{"Hanja", U'\u6F22', 2}, TCellCase{"CompatibilityIdeograph", U'\uF900', 2},
        TCellCase{"FullWidthA", U'\uFF21', 2}, TCellCase{"FullWidthWon", U'\uFFE6', 2},
        // Outside the code page: East Asian width.
        TCellCase{"AccentedOutsideTheCodePage", U'\u00E9', 1},
        TCellCase{"WonSignOutsideTheCodePage", U'\u20A9', 1},
        TCellCase{"AfterHangul", U'\uD7A4', 1}, TCellCase{"JamoLeadingIsWide", U'\u1100', 2},
        TCellCase{"JamoVowelIsNarrow", U'\u1160', 1},
        TCellCase{"YijingSymbolIsNarrow", U'\u4DC0', 1},
        TCellCase{"HalfWidthKatakana", U'\uFF61', 1}, TCellCase{"EmojiIsWide", U'\U0001F600', 2},
        TCellCase{"ExtensionBIsWide", U'\U00020000', 2},
        TCellCase{"LoneSurrogate", char32_t{0xD800}, 1}),
    RowName);

TEST(TextCells, CountsCodePointsNotUnits) {
    EXPECT_EQ(TextCells(u"IP 검색"), 7);
    EXPECT_EQ(TextCells(u"─ α ① → €"), 14);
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
