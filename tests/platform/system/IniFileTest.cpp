/*
 * Checks reading and writing of ini files in four steps: turning text into an integer, finding a
 * value by section and key, coping with things that are no ordinary small file, and replacing or
 * adding one key. The reading tests write a real file, open it through TIniFile and use a fallback
 * that the file does not contain, so that a value found can be told from one missing. The odd
 * files are read on a second thread, since a wrong reader could block or go on without end. The
 * writing tests compare the whole resulting text, so a change to an unrelated line is noticed too.
 */
#include "platform/system/IniFile.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

struct IntCase {
    const char* Name;
    const char* Text;
    // No value marks text that must be refused as a whole, rather than read up to the first bad
    // character.
    std::optional<std::int32_t> Value;
};

class IniTextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniTextToIntTest, ReadsTheIniIntegerForms) {
    EXPECT_EQ(IniTextToInt(GetParam().Text), GetParam().Value) << '"' << GetParam().Text << '"';
}

// Decimal numbers must fit in 32 signed bits, but hex may fill all 32, so $FFFFFFFF is -1 while
// 2147483648 is refused. A minus may stand before $ but not before 0x: -$10 is -16 and -0x3 is no
// integer. Blanks on either side are refused too.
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
        // Must be a writable array, because mkstemp puts the chosen name in place of the Xs.
        char name[] = "/tmp/lumvex-ini-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Only the name is needed from here on; the stream below opens the file again and, being a
        // temporary, has flushed and closed it before the test reads.
        close(fd);
        FPath = name;
        std::ofstream(FPath) << GetParam().Content;
    }
    void TearDown() override { std::remove(FPath.c_str()); }
    std::string FPath;
};

TEST_P(IniFileTest, FindsValuesByTheIniRules) {
    TIniFile ini(FPath);
    // The fallback makes a missing key differ from an empty value, which comes back as "".
    EXPECT_EQ(ini.ReadString(GetParam().Section, GetParam().Key, "<none>"), GetParam().Expected);
}

// The first match decides, for sections as for keys: a second [PROGRAM] is not searched even if
// the first is empty. A semicolon hides a line only at its start; after a value it belongs to the
// value. The value begins after the first equals sign, so a=b stays whole.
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
    // The fallback of 7 shows that a file that cannot be opened acts like one without the key.
    EXPECT_EQ(ini.ReadInteger("PROGRAM", "BootMode", 7), 7);
}

// What stands at the ini file's place when it is no small regular file.
enum class TOddFile { Fifo, LinkToDevZero, Directory, OverTheLimit, HugeSparse, AtTheLimit };

struct TOddCase {
    const char* Name;
    TOddFile Kind;
    std::int32_t Expected; // the fallback is 7; the file itself says 3
};

class OddIniFileTest : public ::testing::TestWithParam<TOddCase> {
protected:
    void SetUp() override {
        char name[] = "/tmp/lumvex-ini-XXXXXX";
        // A folder of its own leaves the ini path free, which mkfifo, symlink and mkdir need: they
        // fail if something is already there.
        ASSERT_NE(mkdtemp(name), nullptr);
        FDir = name;
        FPath = FDir + "/Lumvex.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        // Removes a symbolic link itself, not what it points to, so /dev/zero is not touched. The
        // error code keeps a failure here from throwing.
        std::filesystem::remove_all(FDir, ignored);
    }
    // A valid ini text padded with comment lines to exactly size bytes.
    void WriteIniOfSize(std::size_t size) {
        std::string text = "[PROGRAM]\nBootMode=3\n";
        // The 2 stands for the semicolon and the newline. The text before is 21 bytes, so a size
        // of 100 takes 77 x's: 21 + 1 + 77 + 1. The size must be at least 23, or the unsigned
        // subtraction wraps.
        text += ';' + std::string(size - text.size() - 2, 'x') + '\n';
        std::ofstream(FPath, std::ios::binary) << text;
        ASSERT_EQ(std::filesystem::file_size(FPath), size);
    }
    std::string FDir;
    std::string FPath;
};

TEST_P(OddIniFileTest, ReadsAsTheDefaultWithoutWaitingOrFillingMemory) {
    switch (GetParam().Kind) {
    case TOddFile::Fifo:
        ASSERT_EQ(mkfifo(FPath.c_str(), 0600), 0);
        break;
    case TOddFile::LinkToDevZero:
        ASSERT_EQ(symlink("/dev/zero", FPath.c_str()), 0);
        break;
    case TOddFile::Directory:
        ASSERT_EQ(mkdir(FPath.c_str(), 0700), 0);
        break;
    case TOddFile::OverTheLimit:
        // One byte over gives the fallback although the key stands at the top, while a file of
        // exactly the limit is still read.
        WriteIniOfSize(IniFileLimit + 1);
        break;
    case TOddFile::HugeSparse:
        std::ofstream(FPath) << "[PROGRAM]\nBootMode=3\n";
        // Growing the file this way leaves a hole that takes up hardly any disk space. The valid
        // key at its start would give 3, so the expected 7 shows that the file is refused and not
        // read in part.
        ASSERT_EQ(truncate(FPath.c_str(), off_t{2} << 30), 0); // one 2 GiB line of zeros
        break;
    case TOddFile::AtTheLimit:
        WriteIniOfSize(IniFileLimit);
        break;
    }
    // Read on another thread so that a reader that hangs is noticed after 5 s instead of stopping
    // the whole run.
    auto reading = std::async(std::launch::async, [this] {
        return TIniFile(FPath).ReadInteger("PROGRAM", "BootMode", 7);
    });
    // The future's destructor waits for the reader, so a reader stuck on the FIFO must be released
    // before FAIL returns.
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer lets a reader blocked on the FIFO go, so the test can end.
        int writer = open(FPath.c_str(), O_WRONLY | O_NONBLOCK);
        // Without a reader on the FIFO the non-blocking open fails at once, and so it does for a
        // directory; then there is nothing to close.
        if (writer >= 0)
            close(writer);
        FAIL() << "reading the ini file did not end within 5 s";
    }
    EXPECT_EQ(reading.get(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddIniFileTest,
                         ::testing::Values(TOddCase{"Fifo", TOddFile::Fifo, 7},
                                           TOddCase{"LinkToDevZero", TOddFile::LinkToDevZero, 7},
                                           TOddCase{"Directory", TOddFile::Directory, 7},
                                           TOddCase{"OverTheLimit", TOddFile::OverTheLimit, 7},
                                           TOddCase{"HugeSparse", TOddFile::HugeSparse, 7},
                                           TOddCase{"AtTheLimit", TOddFile::AtTheLimit, 3}),
                         RowName);

namespace {

// Writes one key into a file holding the given text and returns the whole file afterwards. With an
// empty text neither the file nor its folder exists, so the writer has to make both.
std::string WrittenIni(const std::string& before, const char* section, const char* key,
                       const char* value) {
    const std::string file = std::filesystem::temp_directory_path() /
                             ("lumvex-ini-" + std::to_string(getpid()) + "/sub/Lumvex.ini");
    // Two levels up from the file is the folder named after this process. If the path gets
    // shallower, this would delete the shared temporary folder instead.
    std::filesystem::remove_all(std::filesystem::path(file).parent_path().parent_path());
    if (!before.empty()) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << before;
    }
    // Cannot be an ASSERT, which returns without a value and so needs a void function.
    EXPECT_TRUE(WriteIniString(file, section, key, value));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(std::filesystem::path(file).parent_path().parent_path());
    return text;
}

} // namespace

// Section and key are matched without regard to case. The key's line is written anew with the
// caller's spelling and no blanks, while the section's header stays as it was.
TEST(WriteIniString, ReplacesTheKeyAndKeepsEveryOtherLine) {
    EXPECT_EQ(WrittenIni("; mine\n[PROGRAM]\nProbeRate=5\n[WINDOW]\nplace1x1 = 3,4\nOther=1\n",
                         "window", "Place1x1", "5,6"),
              "; mine\n[PROGRAM]\nProbeRate=5\n[WINDOW]\nPlace1x1=5,6\nOther=1\n");
}

// A new key goes after the section's last filled line, ahead of the blank line that parts it from
// the next section. A new section goes to the end of the file.
TEST(WriteIniString, AddsTheKeyToItsSectionOrTheSectionToTheFile) {
    EXPECT_EQ(WrittenIni("[WINDOW]\nOther=1\n\n[PROGRAM]\nNotify=0\n", "WINDOW", "Place", "1,2"),
              "[WINDOW]\nOther=1\nPlace=1,2\n\n[PROGRAM]\nNotify=0\n");
    EXPECT_EQ(WrittenIni("[PROGRAM]\nNotify=0\n", "WINDOW", "Place", "1,2"),
              "[PROGRAM]\nNotify=0\n[WINDOW]\nPlace=1,2\n");
    EXPECT_EQ(WrittenIni("", "WINDOW", "Place", "1,2"), "[WINDOW]\nPlace=1,2\n")
        << "a missing file and folder are made";
}
