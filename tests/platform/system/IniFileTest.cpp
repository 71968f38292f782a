#include "platform/system/IniFile.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

struct IntCase {
    const char* Name;
    const char* Text;
    std::optional<std::int32_t> Value;
};

class IniTextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniTextToIntTest, ReadsTheIniIntegerForms) {
    EXPECT_EQ(IniTextToInt(GetParam().Text), GetParam().Value) << '"' << GetParam().Text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniTextToIntTest,
    ::testing::Values(
        IntCase{"Decimal", "3", 3}, IntCase{"DollarHex", "$3", 3}, IntCase{"ZeroXHex", "0x3", 3},
        IntCase{"UpperZeroXHex", "0X3", 3}, IntCase{"LowerHexDigits", "0x1f", 31},
        IntCase{"UpperHexDigits", "$FF", 255}, IntCase{"Negative", "-3", -3},
        IntCase{"PlusSign", "+7", 7}, IntCase{"NegativeDollarHex", "-$10", -16},
        IntCase{"LeadingZero", "03", 3}, IntCase{"Largest", "2147483647", 2147483647},
        IntCase{"Smallest", "-2147483648", INT32_MIN},
        IntCase{"DollarHexWrapsToMinusOne", "$FFFFFFFF", -1},
        IntCase{"LargestHex", "0x7FFFFFFF", 2147483647},
        // not integers
        IntCase{"OneAboveLargest", "2147483648", std::nullopt},
        IntCase{"OneBelowSmallest", "-2147483649", std::nullopt},
        IntCase{"HexTooLong", "$100000000", std::nullopt},
        IntCase{"ZeroXAlone", "0x", std::nullopt}, IntCase{"UpperZeroXAlone", "0X", std::nullopt},
        IntCase{"DollarAlone", "$", std::nullopt}, IntCase{"XWithoutZero", "x3", std::nullopt},
        IntCase{"NegativeZeroXHex", "-0x3", std::nullopt},
        IntCase{"SignAfterZeroX", "0x-3", std::nullopt}, IntCase{"Letters", "abc", std::nullopt},
        IntCase{"Empty", "", std::nullopt}, IntCase{"SignAlone", "-", std::nullopt},
        IntCase{"LeadingSpace", " 3", std::nullopt}, IntCase{"TrailingSpace", "3 ", std::nullopt},
        IntCase{"TrailingLetters", "3abc", std::nullopt},
        IntCase{"HexWithBadDigit", "$3g", std::nullopt}),
    RowName);

struct IniCase {
    const char* Name;
    const char* Content;
    const char* Section;
    const char* Key;
    const char* Expected; // "<none>" when the fallback comes back
};

class IniFileTest : public ::testing::TestWithParam<IniCase> {
protected:
    void SetUp() override {
        char name[] = "/tmp/lumvex-ini-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        FPath = name;
        std::ofstream(FPath) << GetParam().Content;
    }
    void TearDown() override { std::remove(FPath.c_str()); }
    std::string FPath;
};

TEST_P(IniFileTest, FindsValuesTheWindowsWay) {
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString(GetParam().Section, GetParam().Key, "<none>"), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniFileTest,
    ::testing::Values(
        IniCase{"Plain", "[PROGRAM]\nBootMode=3\n", "PROGRAM", "BootMode", "3"},
        IniCase{"CaseInsensitive", "[program]\nbootmode=3\n", "PROGRAM", "BootMode", "3"},
        IniCase{"CrLf", "[PROGRAM]\r\nBootMode=3\r\n", "PROGRAM", "BootMode", "3"},
        IniCase{"SpacesAround", "  [ PROGRAM ]  \n  BootMode  =  3  \n", "PROGRAM", "BootMode",
                "3"},
        IniCase{"QuotesStripped", "[PROGRAM]\nBootMode=\"3\"\n", "PROGRAM", "BootMode", "3"},
        IniCase{"CommentKept", "[PROGRAM]\nBootMode=3 ; three\n", "PROGRAM", "BootMode",
                "3 ; three"},
        IniCase{"CommentedOut", "[PROGRAM]\n;BootMode=3\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"OtherSection", "[OTHER]\nBootMode=3\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"BeforeAnySection", "BootMode=3\n[PROGRAM]\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"FirstOfTwoKeys", "[PROGRAM]\nBootMode=1\nBootMode=2\n", "PROGRAM", "BootMode",
                "1"},
        IniCase{"OnlyTheFirstOfTwoSections", "[PROGRAM]\n[PROGRAM]\nBootMode=2\n", "PROGRAM",
                "BootMode", "<none>"},
        IniCase{"KeyWithoutEquals", "[PROGRAM]\nBootMode\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"EmptyValue", "[PROGRAM]\nBootMode=\n", "PROGRAM", "BootMode", ""},
        IniCase{"EqualsInValue", "[PROGRAM]\nBootMode=a=b\n", "PROGRAM", "BootMode", "a=b"}),
    RowName);

TEST(IniFile, MissingFileReadsAsEmpty) {
    TIniFile ini("/nonexistent/Lumvex.ini");
    EXPECT_EQ(ini.ReadInteger("PROGRAM", "BootMode", 7), 7);
}
