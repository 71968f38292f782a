#include "platform/system/IniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

struct IntCase {
    const char* Text;
    std::optional<std::int32_t> Value;
};

class IniTextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniTextToIntTest, ReadsTheIniIntegerForms) {
    EXPECT_EQ(IniTextToInt(GetParam().Text), GetParam().Value) << '"' << GetParam().Text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniTextToIntTest,
    ::testing::Values(IntCase{"3", 3}, IntCase{"$3", 3}, IntCase{"0x3", 3}, IntCase{"0X3", 3},
                      IntCase{"0x1f", 31}, IntCase{"$FF", 255}, IntCase{"-3", -3}, IntCase{"+7", 7},
                      IntCase{"-$10", -16}, IntCase{"03", 3}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"$FFFFFFFF", -1},
                      IntCase{"0x7FFFFFFF", 2147483647},
                      // not integers
                      IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                      IntCase{"$100000000", std::nullopt}, IntCase{"0x", std::nullopt},
                      IntCase{"0X", std::nullopt}, IntCase{"$", std::nullopt},
                      IntCase{"x3", std::nullopt}, IntCase{"-0x3", std::nullopt},
                      IntCase{"0x-3", std::nullopt}, IntCase{"abc", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{"-", std::nullopt},
                      IntCase{" 3", std::nullopt}, IntCase{"3 ", std::nullopt},
                      IntCase{"3abc", std::nullopt}, IntCase{"$3g", std::nullopt}));

struct IniCase {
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
        IniCase{"[PROGRAM]\nBootMode=3\n", "PROGRAM", "BootMode", "3"},
        IniCase{"[program]\nbootmode=3\n", "PROGRAM", "BootMode", "3"},
        IniCase{"[PROGRAM]\r\nBootMode=3\r\n", "PROGRAM", "BootMode", "3"},
        IniCase{"  [ PROGRAM ]  \n  BootMode  =  3  \n", "PROGRAM", "BootMode", "3"},
        IniCase{"[PROGRAM]\nBootMode=\"3\"\n", "PROGRAM", "BootMode", "3"},
        IniCase{"[PROGRAM]\nBootMode=3 ; three\n", "PROGRAM", "BootMode", "3 ; three"},
        IniCase{"[PROGRAM]\n;BootMode=3\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"[OTHER]\nBootMode=3\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"BootMode=3\n[PROGRAM]\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"[PROGRAM]\nBootMode=1\nBootMode=2\n", "PROGRAM", "BootMode", "1"},
        IniCase{"[PROGRAM]\n[PROGRAM]\nBootMode=2\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"[PROGRAM]\nBootMode\n", "PROGRAM", "BootMode", "<none>"},
        IniCase{"[PROGRAM]\nBootMode=\n", "PROGRAM", "BootMode", ""},
        IniCase{"[PROGRAM]\nBootMode=a=b\n", "PROGRAM", "BootMode", "a=b"}));

TEST(IniFile, MissingFileReadsAsEmpty) {
    TIniFile ini("/nonexistent/Lumvex.ini");
    EXPECT_EQ(ini.ReadInteger("PROGRAM", "BootMode", 7), 7);
}
