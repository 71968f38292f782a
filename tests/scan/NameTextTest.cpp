#include "scan/NameText.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <string>

struct TEscapeCase {
    const char* Name;
    std::string Bytes;
    std::string Shown;
};

class EscapeNameTest : public testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapeNameTest, ShowsHostileBytesVisibly) {
    EXPECT_EQ(EscapeName(GetParam().Bytes), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeNameTest,
    testing::Values(TEscapeCase{"Plain", "host.lab", "host.lab"},
                    TEscapeCase{"Korean", "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0",
                                "\xed\x94\x84\xeb\xa6\xb0\xed\x84\xb0"},
                    TEscapeCase{"Tab", "a\tb", "a\\x09b"},
                    TEscapeCase{"C0Controls", "a\nb\x1b[2J", "a\\x0Ab\\x1B[2J"},
                    TEscapeCase{"Backslash", "back\\slash", "back\\\\slash"},
                    TEscapeCase{"InvalidBytes", "bad\xff\xfe", "bad\\xFF\\xFE"},
                    TEscapeCase{"TruncatedSequence", "cut\xed\x94", "cut\\xED\\x94"},
                    TEscapeCase{"Overlong", "over\xc0\xaf", "over\\xC0\\xAF"},
                    TEscapeCase{"EncodedSurrogate", "surrogate\xed\xa0\x80",
                                "surrogate\\xED\\xA0\\x80"},
                    TEscapeCase{"C1Control", "c1\xc2\x9b", "c1\\xC2\\x9B"},
                    TEscapeCase{"Nul", std::string("nul\0x", 5), "nul\\x00x"},
                    TEscapeCase{"RightToLeftOverride",
                                "a\xe2\x80\xae"
                                "b",
                                "a\\xE2\\x80\\xAEb"},
                    TEscapeCase{"LeftToRightEmbedding", "\xe2\x80\xaax", "\\xE2\\x80\\xAAx"},
                    TEscapeCase{"FirstStrongIsolate", "\xe2\x81\xa8x", "\\xE2\\x81\\xA8x"},
                    TEscapeCase{"PopDirectionalIsolate", "x\xe2\x81\xa9", "x\\xE2\\x81\\xA9"},
                    TEscapeCase{"LineSeparator",
                                "a\xe2\x80\xa8"
                                "b",
                                "a\\xE2\\x80\\xA8b"},
                    TEscapeCase{"ParagraphSeparator", "a\xe2\x80\xa9", "a\\xE2\\x80\\xA9"},
                    TEscapeCase{"ZeroWidthSpace",
                                "a\xe2\x80\x8b"
                                "b",
                                "a\\xE2\\x80\\x8Bb"},
                    TEscapeCase{"RightToLeftMark", "\xe2\x80\x8fx", "\\xE2\\x80\\x8Fx"},
                    TEscapeCase{"WordJoiner", "a\xe2\x81\xa0", "a\\xE2\\x81\\xA0"},
                    TEscapeCase{"ByteOrderMark", "\xef\xbb\xbfx", "\\xEF\\xBB\\xBFx"},
                    // Neighbours of the unsafe ranges are ordinary text.
                    TEscapeCase{"EnQuadBeforeZeroWidth", "\xe2\x80\x8a", "\xe2\x80\x8a"},
                    TEscapeCase{"NarrowNoBreakSpaceAfterOverrides", "\xe2\x80\xaf", "\xe2\x80\xaf"},
                    TEscapeCase{"NoBreakSpaceAfterC1", "\xc2\xa0", "\xc2\xa0"}),
    RowName);
