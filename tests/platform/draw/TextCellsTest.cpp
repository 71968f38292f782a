#include "platform/draw/TextCells.h"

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

INSTANTIATE_TEST_SUITE_P(Characters, CharCellsTest,
                         ::testing::Values(TCellCase{"Latin", U'A', 1},                  // 41
                                           TCellCase{"Space", U' ', 1},                  // 20
                                           TCellCase{"CarriageReturn", U'\r', 1},        // 0D
                                           TCellCase{"BoxDrawing", U'\u2500', 2},        // A6A1
                                           TCellCase{"GreekAlpha", U'\u03B1', 2},        // A5E1
                                           TCellCase{"CircledDigitOne", U'\u2460', 2},   // A8E7
                                           TCellCase{"RightArrow", U'\u2192', 2},        // A1E6
                                           TCellCase{"Euro", U'\u20AC', 2},              // A2E6
                                           TCellCase{"MiddleDot", U'\u00B7', 2},         // A1A4
                                           TCellCase{"Degree", U'\u00B0', 2},            // A1C6
                                           TCellCase{"HangulFirst", U'\uAC00', 2},       // B0A1
                                           TCellCase{"HangulLast", U'\uD7A3', 2},        // C652
                                           TCellCase{"CompatibilityJamo", U'\u3131', 2}, // A4A1
                                           TCellCase{"IdeographicSpace", U'\u3000', 2},  // A1A1
                                           TCellCase{"Hanja", U'\u6F22', 2},             // F9D3
                                           TCellCase{"CompatibilityIdeograph", U'\uF900',
                                                     2},                            // CBD0
                                           TCellCase{"FullWidthA", U'\uFF21', 2},   // A3C1
                                           TCellCase{"FullWidthWon", U'\uFFE6', 2}, // A3DC
                                           TCellCase{"AccentedOutsideTheCodePage", U'\u00E9', 1},
                                           TCellCase{"WonSignOutsideTheCodePage", U'\u20A9', 1},
                                           TCellCase{"AfterHangul", U'\uD7A4', 1},
                                           TCellCase{"JamoLeadingIsWide", U'\u1100', 2},
                                           TCellCase{"JamoVowelIsNarrow", U'\u1160', 1},
                                           TCellCase{"YijingSymbolIsNarrow", U'\u4DC0', 1},
                                           TCellCase{"HalfWidthKatakana", U'\uFF61', 1},
                                           TCellCase{"EmojiIsWide", U'\U0001F600', 2},
                                           TCellCase{"ExtensionBIsWide", U'\U00020000', 2},
                                           TCellCase{"LoneSurrogate", char32_t{0xD800}, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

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
