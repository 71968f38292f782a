#include "scan/CheckIPs.h"
#include "scan/func.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <string>

struct TFormatCase {
    const char* Name;
    const char* Text;
    int Expected;
};

class CheckIPFormatTest : public testing::TestWithParam<TFormatCase> {};

TEST_P(CheckIPFormatTest, GivesItsCode) {
    EXPECT_EQ(CheckIPFormat(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckIPFormatTest,
    testing::Values(
        TFormatCase{"Plain", "192.168.0.10", 0}, TFormatCase{"AllZero", "0.0.0.0", 0},
        TFormatCase{"AllOnes", "255.255.255.255", 0}, TFormatCase{"ThreeParts", "192.168.0", 2},
        TFormatCase{"FiveParts", "1.2.3.4.5", 2}, TFormatCase{"Empty", "", 2},
        TFormatCase{"OnlyDots", "....", 2}, TFormatCase{"PartAbove255", "192.168.0.256", 1},
        TFormatCase{"NegativePart", "192.168.-1.5", 1}, TFormatCase{"LetterPart", "192.168.0.a", 1},
        TFormatCase{"TrailingDot", "10.0.0.7.", 0}, TFormatCase{"LeadingDot", ".10.0.0.7", 0},
        TFormatCase{"EmptyPartInside", "10.0..0.7", 0},
        // Text-to-integer rules: blanks before, sign, hex prefixes.
        TFormatCase{"BlankBeforeAPart", "10. 0.0.7", 0},
        TFormatCase{"BlankAfterAPart", "10.0 .0.7", 1}, TFormatCase{"PlusSign", "+10.0.0.7", 0},
        TFormatCase{"MinusZero", "-0.0.0.7", 0}, TFormatCase{"HexPrefixes", "$ff.x10.X1.0x0A", 0},
        TFormatCase{"UpperZeroX", "0XFF.1.1.1", 0},
        TFormatCase{"DollarHexAbove255", "$100.1.1.1", 1}, TFormatCase{"DollarAlone", "$.1.1.1", 1},
        TFormatCase{"ZeroXAlone", "0x.1.1.1", 1}, TFormatCase{"NegativeDollarHex", "-$5.1.1.1", 1},
        TFormatCase{"Above32Bits", "4294967296.1.1.1", 1}, TFormatCase{"Exponent", "1e2.1.1.1", 1},
        TFormatCase{"LeadingZeroIsDecimal", "010.1.1.1", 0},
        // Quotes hold dots together and stay in the piece.
        TFormatCase{"QuotedDots", "'1.2'.3.4.5", 1}, TFormatCase{"OpenDoubleQuote", "\"1.2.3.4", 2},
        TFormatCase{"QuotedLetter", "'a'.1.2.3", 1},
        TFormatCase{"OpenQuoteInLastPart", "1.2.3.'4", 1}),
    RowName);

struct TIntCase {
    const char* Name;
    const char* Text;
    bool Valid;
    std::int32_t Value;
};

class StrToIntTest : public testing::TestWithParam<TIntCase> {};

TEST_P(StrToIntTest, FollowsThePlatformRules) {
    std::int32_t value = -12345;
    EXPECT_EQ(TryStrToInt(GetParam().Text, value), GetParam().Valid) << GetParam().Text;
    if (GetParam().Valid) {
        EXPECT_EQ(value, GetParam().Value) << GetParam().Text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    testing::Values(TIntCase{"Zero", "0", true, 0}, TIntCase{"LeadingSpaces", "   42", true, 42},
                    TIntCase{"LeadingTab", "\t42", false, 0}, TIntCase{"Negative", "-7", true, -7},
                    TIntCase{"PlusSign", "+7", true, 7}, TIntCase{"DollarHex", "$1F", true, 31},
                    TIntCase{"XHex", "x1f", true, 31}, TIntCase{"ZeroXHex", "0x10", true, 16},
                    TIntCase{"NegativeZeroXHex", "-0x10", true, -16},
                    TIntCase{"Largest", "2147483647", true, 2147483647},
                    TIntCase{"Smallest", "-2147483648", true, INT32_MIN},
                    TIntCase{"OneAboveLargest", "2147483648", false, 0},
                    TIntCase{"Empty", "", false, 0}, TIntCase{"SignAlone", "-", false, 0},
                    TIntCase{"ZeroXAlone", "0x", false, 0},
                    TIntCase{"TrailingSpace", "12 ", false, 0},
                    TIntCase{"TrailingLetter", "1a", false, 0},
                    TIntCase{"DollarBadDigit", "$g", false, 0}),
    RowName);

struct TPrefixCase {
    const char* Name;
    std::string Text;
    const char* Prefix;
};

class DeriveScanPrefixTest : public testing::TestWithParam<TPrefixCase> {};

// The prefix is the network the check read, in dotted decimal, whatever the text's spelling.
TEST_P(DeriveScanPrefixTest, IsTheNetworkTheCheckRead) {
    ScanPrefix = "previous.";
    DeriveScanPrefix(GetParam().Text);
    EXPECT_EQ(ScanPrefix, GetParam().Prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeriveScanPrefixTest,
    testing::Values(TPrefixCase{"Plain", "192.168.0.10", "192.168.0."},
                    TPrefixCase{"LeadingZerosAreDecimal", "010.077.000.005", "10.77.0."},
                    TPrefixCase{"OctalLookingPieces", "012.0115.0.5", "12.115.0."},
                    TPrefixCase{"TrailingDot", "10.0.0.7.", "10.0.0."},
                    TPrefixCase{"LeadingDot", ".10.0.0.7", "10.0.0."},
                    TPrefixCase{"EmptyPieceBetweenDots", "10.0..0.7", "10.0.0."},
                    TPrefixCase{"MinusZero", "10.-0.0.7", "10.0.0."},
                    TPrefixCase{"PlusZero", "10.+0.0.7", "10.0.0."},
                    TPrefixCase{"DollarHex", "10.$0a.0.7", "10.10.0."},
                    TPrefixCase{"XHex", "10.xa.0.7", "10.10.0."},
                    TPrefixCase{"ZeroXHex", "0x0A.0XFF.0.7", "10.255.0."},
                    TPrefixCase{"BlankBeforePiece", "10. 0.0.7", "10.0.0."},
                    TPrefixCase{"HundredThousandLeadingZeros",
                                std::string(100000, '0') + "10.1.2.3", "10.1.2."},
                    TPrefixCase{"RefusedPieceKeepsThePrevious", "192.168.0.256", "previous."},
                    TPrefixCase{"ThreePiecesKeepThePrevious", "10.0.7", "previous."},
                    TPrefixCase{"EmptyKeepsThePrevious", "", "previous."},
                    TPrefixCase{"NoDotsKeepThePrevious", "nodots", "previous."}),
    RowName);

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(Trim("  \t192.168.0.10 \r\n"), "192.168.0.10");
    EXPECT_EQ(Trim("a b"), "a b");
    EXPECT_EQ(Trim("\x01\x1f"), "");
    EXPECT_EQ(Trim("\xea\xb0\x80 "), "\xea\xb0\x80"); // UTF-8 bytes are not blanks
}

TEST(CheckIPFormat, TrimmedAddressWithBlanksIsAccepted) {
    EXPECT_EQ(CheckIPFormat(Trim("  192.168.0.10  ")), 0);
}
