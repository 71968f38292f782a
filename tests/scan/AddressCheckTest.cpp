/*
 * Pins how address text becomes numbers, from a single integer up to a whole scan target. Tables
 * feed the lenient CheckIPFormat, the strict ReadDottedDecimal, TryStrToInt and ParseScanTarget,
 * each row running as its own test. Both address checks share their codes: 0 is accepted, 1 a
 * piece that is no number from 0 to 255, 2 the wrong number of pieces. The plain tests after them
 * cover the hosts and blocks inside a target and the trimming that comes before the check.
 */
#include "scan/AddressFormat.h"
#include "scan/ScanTarget.h"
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

// Empty pieces are dropped before counting, so a stray dot does no harm, and four dots alone leave
// no piece and give 2. The count is judged before the pieces: an open double quote swallows the
// dots after it, which leaves one piece and code 2, while '1.2'.3.4.5 counts as four and fails on
// its quoted piece with 1. $ff.x10.X1.0x0A reads as 255, 16, 1 and 10. 4294967296 would wrap to 0
// in 32 bits, so overflow has to be refused, not cut off.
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

struct TDottedCase {
    const char* Name;
    const char* Text;
    int Expected;
    const char* Address; // as read, when the code is 0
};

class ReadDottedDecimalTest : public testing::TestWithParam<TDottedCase> {};

TEST_P(ReadDottedDecimalTest, GivesItsCodeAndValues) {
    const TIPFormat format = ReadDottedDecimal(GetParam().Text);
    EXPECT_EQ(format.Code, GetParam().Expected) << GetParam().Text;
    // Refused rows carry an empty Address that is not looked at.
    if (GetParam().Expected == 0) {
        const auto& v = format.Values;
        EXPECT_EQ(std::to_string(v[0]) + '.' + std::to_string(v[1]) + '.' + std::to_string(v[2]) +
                      '.' + std::to_string(v[3]),
                  GetParam().Address);
    }
}

// Signs, hex prefixes and a blank before a piece, which CheckIPFormat takes, give 1 here. Empty
// pieces are not dropped, and their place decides the code: at the front or in the middle they
// give 1, after a trailing dot 2. Leading zeros stay decimal: 077 is 77, not the octal 63.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDottedDecimalTest,
    testing::Values(TDottedCase{"Plain", "192.168.0.10", 0, "192.168.0.10"},
                    TDottedCase{"AllZero", "0.0.0.0", 0, "0.0.0.0"},
                    TDottedCase{"AllOnes", "255.255.255.255", 0, "255.255.255.255"},
                    TDottedCase{"LeadingZerosAreDecimal", "010.077.000.012", 0, "10.77.0.12"},
                    TDottedCase{"ManyLeadingZeros", "0000000000010.1.1.1", 0, "10.1.1.1"},
                    TDottedCase{"ThreePieces", "10.77.0", 2, ""},
                    TDottedCase{"FivePieces", "1.2.3.4.5", 2, ""},
                    TDottedCase{"TrailingDot", "10.77.0.1.", 2, ""},
                    TDottedCase{"Empty", "", 2, ""}, TDottedCase{"LeadingDot", ".10.77.0.1", 1, ""},
                    TDottedCase{"DoubledDot", "10.77..0.1", 1, ""},
                    TDottedCase{"PieceAbove255", "10.77.0.256", 1, ""},
                    TDottedCase{"BlankBeforeAPiece", "10. 77.0.1", 1, ""},
                    TDottedCase{"BlankAtTheEnd", "10.77.0.1 ", 1, ""},
                    TDottedCase{"PlusSign", "+10.77.0.1", 1, ""},
                    TDottedCase{"MinusZero", "10.-0.0.1", 1, ""},
                    TDottedCase{"DollarHex", "10.77.0.$01", 1, ""},
                    TDottedCase{"ZeroXHex", "10.77.0.0x01", 1, ""},
                    TDottedCase{"Quoted", "'10'.77.0.1", 1, ""}),
    RowName);

struct TIntCase {
    const char* Name;
    const char* Text;
    bool Valid;
    std::int32_t Value;
};

class StrToIntTest : public testing::TestWithParam<TIntCase> {};

TEST_P(StrToIntTest, FollowsThePlatformRules) {
    // A start value that no row expects, so an accepted text whose number is not stored fails the
    // test.
    std::int32_t value = -12345;
    EXPECT_EQ(TryStrToInt(GetParam().Text, value), GetParam().Valid) << GetParam().Text;
    if (GetParam().Valid) {
        EXPECT_EQ(value, GetParam().Value) << GetParam().Text;
    }
}

// The sign comes before a hex prefix, so -0x10 is -16. Leading spaces are skipped, but a leading
// tab or a trailing space refuses the text. Both ends of the 32-bit range are read exactly, and
// 2147483648, one past the largest, is refused instead of wrapping. The 0 in refused rows is
// filler and is not compared.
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

struct TTargetCase {
    const char* Name;
    // Owns its characters, because one row joins strings at run time and a pointer into that
    // temporary would dangle.
    std::string Text;
    const char* Network; // the target as text, or empty when refused
};

class ParseScanTargetTest : public testing::TestWithParam<TTargetCase> {};

// The target is the network the check read, whatever the text's spelling: every later use
// takes these numbers, never the text.
TEST_P(ParseScanTargetTest, IsTheNetworkTheCheckRead) {
    const auto target = ParseScanTarget(GetParam().Text);
    if (*GetParam().Network == '\0') {
        // The streamed text is evaluated only when the assertion fails, which is when target does
        // hold a network.
        ASSERT_FALSE(target) << target->Text();
        EXPECT_FALSE(target.Reason().empty());
    } else {
        // A failed ASSERT leaves the test here, before the next line dereferences target.
        ASSERT_TRUE(target) << target.Reason();
        EXPECT_EQ(target->Text(), GetParam().Network);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseScanTargetTest,
    testing::Values(TTargetCase{"Plain", "192.168.0.10", "192.168.0.0/24"},
                    TTargetCase{"LeadingZerosAreDecimal", "010.077.000.005", "10.77.0.0/24"},
                    TTargetCase{"OctalLookingPieces", "012.0115.0.5", "12.115.0.0/24"},
                    TTargetCase{"TrailingDot", "10.0.0.7.", "10.0.0.0/24"},
                    TTargetCase{"LeadingDot", ".10.0.0.7", "10.0.0.0/24"},
                    TTargetCase{"EmptyPieceBetweenDots", "10.0..0.7", "10.0.0.0/24"},
                    TTargetCase{"MinusZero", "10.-0.0.7", "10.0.0.0/24"},
                    TTargetCase{"PlusZero", "10.+0.0.7", "10.0.0.0/24"},
                    TTargetCase{"DollarHex", "10.$0a.0.7", "10.10.0.0/24"},
                    TTargetCase{"XHex", "10.xa.0.7", "10.10.0.0/24"},
                    TTargetCase{"ZeroXHex", "0x0A.0XFF.0.7", "10.255.0.0/24"},
                    TTargetCase{"BlankBeforePiece", "10. 0.0.7", "10.0.0.0/24"},
                    TTargetCase{"HundredThousandLeadingZeros",
                                std::string(100000, '0') + "10.1.2.3", "10.1.2.0/24"},
                    TTargetCase{"Slash16", "10.77.3.5/16", "10.77.0.0/16"},
                    TTargetCase{"Slash30", "10.77.0.7/30", "10.77.0.4/30"},
                    TTargetCase{"Slash25UpperHalf", "10.77.0.200/25", "10.77.0.128/25"},
                    TTargetCase{"LeadingZerosWithLength", "010.077.000.005/016", ""},
                    TTargetCase{"Slash15Refused", "10.77.0.5/15", ""},
                    TTargetCase{"Slash31Refused", "10.77.0.5/31", ""},
                    TTargetCase{"EmptyLengthRefused", "10.77.0.5/", ""},
                    TTargetCase{"SignedLengthRefused", "10.77.0.5/+24", ""},
                    TTargetCase{"RefusedPiece", "192.168.0.256", ""},
                    TTargetCase{"ThreePieces", "10.0.7", ""}, TTargetCase{"Empty", "", ""},
                    TTargetCase{"NoDots", "nodots", ""}),
    RowName);

// The window's box takes an address alone: its /24, never a length.
TEST(ParseBlockTarget, IsTheTwentyFourOfAnAddressAlone) {
    const auto target = ParseBlockTarget("10.77.3.5");
    ASSERT_TRUE(target) << target.Reason();
    EXPECT_EQ(target->Text(), "10.77.3.0/24");
    EXPECT_FALSE(ParseBlockTarget("10.77.3.5/16"));
    EXPECT_FALSE(ParseBlockTarget("10.77.3"));
}

TEST(ScanTarget, SixteenHasEveryHostAndTwoHundredFiftySixBlocks) {
    const TScanTarget target = *ParseScanTarget("10.77.3.5/16");
    // A /16 holds 65536 addresses; without the network and broadcast addresses 65534 hosts are
    // left.
    EXPECT_EQ(target.Count(), 65534u);
    EXPECT_EQ(DottedHostOrder(target.HostAt(0)), "10.77.0.1");
    EXPECT_EQ(DottedHostOrder(target.HostAt(target.Count() - 1)), "10.77.255.254");
    EXPECT_EQ(target.IndexOf(*ParseHostAddress("10.77.1.0")), 255u);
    // The network address, the broadcast address and an address outside have no index.
    EXPECT_FALSE(target.IndexOf(*ParseHostAddress("10.77.0.0")));
    EXPECT_FALSE(target.IndexOf(*ParseHostAddress("10.77.255.255")));
    EXPECT_FALSE(target.IndexOf(*ParseHostAddress("10.78.0.1")));
    ASSERT_EQ(target.BlockCount(), 256u);
    EXPECT_EQ(target.Block(255).Text(), "10.77.255.0/24");
    EXPECT_TRUE(target.Covers(target.Block(7)));
}

TEST(ScanTarget, NarrowerThanATwentyFourCoversNoBlock) {
    const TScanTarget target = *ParseScanTarget("10.77.0.7/30");
    EXPECT_EQ(target.Count(), 2u);
    EXPECT_EQ(DottedHostOrder(target.HostAt(1)), "10.77.0.6");
    // The one block is the whole /24 around the target. The /30 holds just a part of it, so Covers
    // is false.
    ASSERT_EQ(target.BlockCount(), 1u);
    EXPECT_EQ(target.Block(0).PrefixText(), "10.77.0.");
    EXPECT_FALSE(target.Covers(target.Block(0)));
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(Trim("  \t192.168.0.10 \r\n"), "192.168.0.10");
    EXPECT_EQ(Trim("a b"), "a b");
    EXPECT_EQ(Trim("\x01\x1f"), "");
    // Where char is signed these bytes are negative, so a plain comparison with the space
    // character would strip them.
    EXPECT_EQ(Trim("\xea\xb0\x80 "), "\xea\xb0\x80"); // UTF-8 bytes are not blanks
}

// A blank after a piece gives code 1, so Trim has to run first.
TEST(CheckIPFormat, TrimmedAddressWithBlanksIsAccepted) {
    EXPECT_EQ(CheckIPFormat(Trim("  192.168.0.10  ")), 0);
}
