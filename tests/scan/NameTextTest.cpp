/*
 * Checks two functions against tables of cases: IsUnsafeInName, asked about the code points of a
 * range one by one, and EscapeName, whose result is compared with an exact string. A row becomes
 * one test, with RowName supplying the test's name. The tables are linked by the unsafe
 * characters: the first fixes which code points are unsafe, the second shows that the UTF-8 bytes
 * of such a character come out as a backslash, an x and two uppercase hex digits. Many safe ranges
 * lie right beside unsafe ones, so a bound that is off by one fails a row.
 */
#include "scan/NameText.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// First and Last are both inclusive, and a row holds one verdict for its whole range. A block with
// mixed verdicts must therefore be split, as 0x2000 to 0x200A (safe) and 0x200B to 0x200F (unsafe)
// are.
struct TCodeCase {
    const char* Name;
    char32_t First;
    char32_t Last;
    bool Unsafe;
};

class UnsafeInNameTest : public testing::TestWithParam<TCodeCase> {};

std::string CodeText(char32_t code) {
    // The longest text is U+ with eight hex digits and the terminator, 11 characters. The padding
    // is a minimum: 0x7F gives U+007F, 0xE0001 gives U+E0001.
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

} // namespace

TEST_P(UnsafeInNameTest, EveryCodePointOfTheRange) {
    // Gathered instead of checked one at a time, so a wide row such as 0xAC00 to 0xD7A3 fails with
    // one message and not with up to 11172.
    std::vector<char32_t> wrong;
    // Last must stay below the largest char32_t, or the increment would wrap to 0 and the loop
    // would not end.
    for (char32_t code = GetParam().First; code <= GetParam().Last; ++code)
        if (IsUnsafeInName(code) != GetParam().Unsafe)
            wrong.push_back(code);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " code points wrong, the first "
                               << CodeText(wrong.front());
}

// Rows may overlap if their verdicts agree: 0xE0000 to 0xE0FFF takes in both 0xE0001 and 0xE0020
// to 0xE007F.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeInNameTest,
    testing::Values(
        // Controls, separators and the format characters (general category Cf).
        TCodeCase{"C0Controls", 0x00, 0x1F, true},
        TCodeCase{"DeleteAndC1Controls", 0x7F, 0x9F, true},
        TCodeCase{"SoftHyphen", 0xAD, 0xAD, true},
        TCodeCase{"ArabicNumberSigns", 0x600, 0x605, true},
        TCodeCase{"ArabicLetterMark", 0x61C, 0x61C, true},
        TCodeCase{"SyriacAbbreviationMark", 0x70F, 0x70F, true},
        TCodeCase{"MongolianVowelSeparator", 0x180E, 0x180E, true},
        TCodeCase{"ZeroWidthSpaceToRightToLeftMark", 0x200B, 0x200F, true},
        TCodeCase{"LineAndParagraphSeparators", 0x2028, 0x2029, true},
        TCodeCase{"EmbeddingsAndOverrides", 0x202A, 0x202E, true},
        TCodeCase{"WordJoinerToInvisiblePlus", 0x2060, 0x2064, true},
        TCodeCase{"IsolatesAndDeprecatedFormatControls", 0x2066, 0x206F, true},
        TCodeCase{"ByteOrderMark", 0xFEFF, 0xFEFF, true},
        TCodeCase{"InterlinearAnnotation", 0xFFF9, 0xFFFB, true},
        TCodeCase{"KaithiNumberSign", 0x110BD, 0x110BD, true},
        TCodeCase{"EgyptianHieroglyphFormatControls", 0x13430, 0x13438, true},
        TCodeCase{"ShorthandFormatControls", 0x1BCA0, 0x1BCA3, true},
        TCodeCase{"MusicalSymbolBeginBeamToEndPhrase", 0x1D173, 0x1D17A, true},
        TCodeCase{"LanguageTag", 0xE0001, 0xE0001, true},
        TCodeCase{"TagCharacters", 0xE0020, 0xE007F, true},
        // Default-ignorable code points of other categories.
        TCodeCase{"CombiningGraphemeJoiner", 0x34F, 0x34F, true},
        TCodeCase{"HangulChoseongAndJungseongFillers", 0x115F, 0x1160, true},
        TCodeCase{"KhmerInherentVowels", 0x17B4, 0x17B5, true},
        TCodeCase{"MongolianFreeVariationSelectors", 0x180B, 0x180D, true},
        TCodeCase{"MongolianFreeVariationSelectorFour", 0x180F, 0x180F, true},
        TCodeCase{"Reserved2065", 0x2065, 0x2065, true},
        TCodeCase{"HangulFiller", 0x3164, 0x3164, true},
        TCodeCase{"VariationSelectors", 0xFE00, 0xFE0F, true},
        TCodeCase{"HalfwidthHangulFiller", 0xFFA0, 0xFFA0, true},
        TCodeCase{"ReservedBeforeInterlinearAnnotation", 0xFFF0, 0xFFF8, true},
        TCodeCase{"PlaneFourteenTagsAndVariationSelectors", 0xE0000, 0xE0FFF, true},
        // Letters and marks that names are made of, the neighbours of the ranges above among
        // them.
        TCodeCase{"PrintableAscii", 0x20, 0x7E, false},
        TCodeCase{"Latin1BeforeSoftHyphen", 0xA0, 0xAC, false},
        TCodeCase{"AccentedLatin", 0xAE, 0x24F, false},
        TCodeCase{"CombiningAccents", 0x300, 0x34E, false},
        TCodeCase{"ArabicLetters", 0x620, 0x64A, false},
        TCodeCase{"HangulJamoBeforeFillers", 0x1100, 0x115E, false},
        TCodeCase{"HangulJamoAfterFillers", 0x1161, 0x11FF, false},
        TCodeCase{"MongolianDigits", 0x1810, 0x1819, false},
        TCodeCase{"EnQuadToHairSpace", 0x2000, 0x200A, false},
        TCodeCase{"NarrowNoBreakSpace", 0x202F, 0x202F, false},
        TCodeCase{"HangulCompatibilityJamo", 0x3131, 0x3163, false},
        TCodeCase{"HangulSyllables", 0xAC00, 0xD7A3, false},
        TCodeCase{"HalfwidthHangulAfterFiller", 0xFFA1, 0xFFBE, false},
        TCodeCase{"ReplacementCharacter", 0xFFFD, 0xFFFD, false},
        TCodeCase{"Emoticons", 0x1F600, 0x1F64F, false}),
    RowName);

namespace {

// The two texts are std::string because Bytes may hold a NUL: the Nul row passes a length of 5,
// where a plain C string would end after three characters.
struct TEscapeCase {
    const char* Name;
    std::string Bytes;
    std::string Shown;
};

class EscapeNameTest : public testing::TestWithParam<TEscapeCase> {};

} // namespace

TEST_P(EscapeNameTest, ShowsHostileBytesVisibly) {
    EXPECT_EQ(EscapeName(GetParam().Bytes), GetParam().Shown);
}

// A backslash is doubled so that a name containing the typed characters \x09 cannot look like an
// escaped tab. Malformed UTF-8 is escaped byte by byte, including the overlong form of a slash (C0
// AF) and the encoded surrogate U+D800 (ED A0 80). The literal in RightToLeftOverride is split
// before the b, because a hex escape takes in all hex digits that follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeNameTest,
    testing::Values(TEscapeCase{"Plain", "host.lab", "host.lab"},
                    TEscapeCase{"Korean", "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0",
                                "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0"},
                    TEscapeCase{"AccentedLatin", "Caf\xc3\xa9-\xc3\x85", "Caf\xc3\xa9-\xc3\x85"},
                    TEscapeCase{"Tab", "a\tb", "a\\x09b"},
                    TEscapeCase{"C0Controls", "a\nb\x1b[2J", "a\\x0Ab\\x1B[2J"},
                    TEscapeCase{"Backslash", "back\\slash", "back\\\\slash"},
                    TEscapeCase{"InvalidBytes", "bad\xff\xfe", "bad\\xFF\\xFE"},
                    TEscapeCase{"TruncatedSequence", "cut\xed\x94", "cut\\xED\\x94"},
                    TEscapeCase{"Overlong", "over\xc0\xaf", "over\\xC0\\xAF"},
                    TEscapeCase{"EncodedSurrogate", "surrogate\xed\xa0\x80",
                                "surrogate\\xED\\xA0\\x80"},
                    TEscapeCase{"Nul", std::string("nul\0x", 5), "nul\\x00x"},
                    // Every byte of an unsafe character, whatever its length.
                    TEscapeCase{"C1Control", "c1\xc2\x9b", "c1\\xC2\\x9B"},
                    TEscapeCase{"SoftHyphen", "soft\xc2\xad", "soft\\xC2\\xAD"},
                    TEscapeCase{"RightToLeftOverride",
                                "a\xe2\x80\xae"
                                "b",
                                "a\\xE2\\x80\\xAEb"},
                    TEscapeCase{"LanguageTag", "\xf3\xa0\x80\x81x", "\\xF3\\xA0\\x80\\x81x"}),
    RowName);
