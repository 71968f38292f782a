#include "scan/CheckIPs.h"
#include "scan/func.h"

#include <gtest/gtest.h>

#include <string>

struct TFormatCase {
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
        TFormatCase{"192.168.0.10", 0}, TFormatCase{"0.0.0.0", 0},
        TFormatCase{"255.255.255.255", 0}, TFormatCase{"192.168.0", 2}, TFormatCase{"1.2.3.4.5", 2},
        TFormatCase{"", 2}, TFormatCase{"....", 2}, TFormatCase{"192.168.0.256", 1},
        TFormatCase{"192.168.-1.5", 1}, TFormatCase{"192.168.0.a", 1}, TFormatCase{"10.0.0.7.", 0},
        TFormatCase{".10.0.0.7", 0}, TFormatCase{"10.0..0.7", 0},
        // Text-to-integer rules: blanks before, sign, hex prefixes.
        TFormatCase{"10. 0.0.7", 0}, TFormatCase{"10.0 .0.7", 1}, TFormatCase{"+10.0.0.7", 0},
        TFormatCase{"-0.0.0.7", 0}, TFormatCase{"$ff.x10.X1.0x0A", 0}, TFormatCase{"0XFF.1.1.1", 0},
        TFormatCase{"$100.1.1.1", 1}, TFormatCase{"$.1.1.1", 1}, TFormatCase{"0x.1.1.1", 1},
        TFormatCase{"-$5.1.1.1", 1}, TFormatCase{"4294967296.1.1.1", 1},
        TFormatCase{"1e2.1.1.1", 1}, TFormatCase{"010.1.1.1", 0},
        // Quotes hold dots together and stay in the piece.
        TFormatCase{"'1.2'.3.4.5", 1}, TFormatCase{"\"1.2.3.4", 2}, TFormatCase{"'a'.1.2.3", 1},
        TFormatCase{"1.2.3.'4", 1}));

struct TIntCase {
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
    testing::Values(TIntCase{"0", true, 0}, TIntCase{"   42", true, 42}, TIntCase{"\t42", false, 0},
                    TIntCase{"-7", true, -7}, TIntCase{"+7", true, 7}, TIntCase{"$1F", true, 31},
                    TIntCase{"x1f", true, 31}, TIntCase{"0x10", true, 16},
                    TIntCase{"-0x10", true, -16}, TIntCase{"2147483647", true, 2147483647},
                    TIntCase{"-2147483648", true, INT32_MIN}, TIntCase{"2147483648", false, 0},
                    TIntCase{"", false, 0}, TIntCase{"-", false, 0}, TIntCase{"0x", false, 0},
                    TIntCase{"12 ", false, 0}, TIntCase{"1a", false, 0}, TIntCase{"$g", false, 0}));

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
                    TPrefixCase{"EmptyKeepsThePrevious", "", "previous."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(Trim("  \t192.168.0.10 \r\n"), "192.168.0.10");
    EXPECT_EQ(Trim("a b"), "a b");
    EXPECT_EQ(Trim("\x01\x1f"), "");
    EXPECT_EQ(Trim("\xea\xb0\x80 "), "\xea\xb0\x80"); // UTF-8 bytes are not blanks
}

TEST(CheckIPFormat, TrimmedAddressWithBlanksIsAccepted) {
    EXPECT_EQ(CheckIPFormat(Trim("  192.168.0.10  ")), 0);
}
