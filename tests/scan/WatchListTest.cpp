/*
 * Checks what a watch list's text turns into. Table rows go through ParseWatchList, and Summary
 * flattens the entries or the refusal into one string, so that a single equality covers keys,
 * names, graces, order and error text. The last test writes a real file to a scratch folder and
 * checks what ReadWatchList adds to a refusal.
 */
#include "scan/WatchList.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

// The entries in words: KEY NAME GRACE per line, or the refusal.
std::string Summary(const TResult<std::vector<TWatchListEntry>>& parsed) {
    if (!parsed)
        return "refused: " + parsed.Reason();
    std::string text;
    for (const TWatchListEntry& entry : *parsed)
        text += (entry.Mac ? "mac " + MacText(*entry.Mac)
                           : "address " + std::to_string(*entry.Address >> 24) + "." +
                                 std::to_string(*entry.Address & 0xFF)) +
                " '" + entry.Name + "' " + std::to_string(entry.Grace.count()) + "\n";
    // An empty list gives the empty string, which the prefix above keeps apart from a refusal.
    return text;
}

struct TListCase {
    const char* Name;
    const char* Text;
    const char* Outcome;
};

class WatchList : public testing::TestWithParam<TListCase> {};

TEST_P(WatchList, ReadsTo) {
    EXPECT_EQ(Summary(ParseWatchList(GetParam().Text)), GetParam().Outcome);
}

// Without grace= an entry gets 300 seconds; 604800, a week, is still taken, while 0 and 604801 are
// refused. Blank lines count towards the line number. A MAC is the same device in either case, and
// the refusal quotes the second spelling.
INSTANTIATE_TEST_SUITE_P(
    Rows, WatchList,
    testing::Values(
        TListCase{"MacWithANameOfWords", "02:6C:76:00:00:0B  Anna's phone\n",
                  "mac 02:6c:76:00:00:0b 'Anna's phone' 300\n"},
        TListCase{"AddressWithGraceAnywhere", "10.77.0.11 grace=20 printer\n",
                  "address 10.11 'printer' 20\n"},
        TListCase{"NoNameIsTheKey", "10.77.0.12\r\n02:6c:76:00:00:0c grace=604800",
                  "address 10.12 '10.77.0.12' 300\nmac 02:6c:76:00:00:0c '02:6c:76:00:00:0c' "
                  "604800\n"},
        TListCase{"CommentsAndBlankLines", "# devices\n\n   \t\n10.77.0.5 nas # upstairs\n",
                  "address 10.5 'nas' 300\n"},
        TListCase{"EmptyIsNone", "", ""},
        TListCase{"NeitherMacNorAddress", "\nnas 10.77.0.5\n",
                  "refused: line 2: 'nas' is neither a MAC nor an IPv4 address"},
        TListCase{"AShortMac", "02:6c:76:00:0b phone",
                  "refused: line 1: '02:6c:76:00:0b' is neither a MAC nor an IPv4 address"},
        TListCase{"GraceZero", "10.77.0.5 grace=0",
                  "refused: line 1: grace= takes seconds, 1 to 604800, once"},
        TListCase{"GraceOverAWeek", "10.77.0.5 grace=604801",
                  "refused: line 1: grace= takes seconds, 1 to 604800, once"},
        TListCase{"GraceNotANumber", "10.77.0.5 grace=5m",
                  "refused: line 1: grace= takes seconds, 1 to 604800, once"},
        TListCase{"GraceTwice", "10.77.0.5 grace=5 grace=6",
                  "refused: line 1: grace= takes seconds, 1 to 604800, once"},
        TListCase{"ADeviceTwice", "02:6c:76:00:00:0b a\n02:6C:76:00:00:0B b\n",
                  "refused: line 2: 02:6C:76:00:00:0B is listed twice"}),
    RowName);

class WatchListFile : public ScratchDir {};

TEST_F(WatchListFile, SaysWhichFile) {
    // The good first line does not save the file: one bad line refuses the whole list.
    const std::string path = WriteFile("devices", "10.77.0.5 nas\nbogus\n");
    const auto read = ReadWatchList(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.Reason(), path + ": line 2: 'bogus' is neither a MAC nor an IPv4 address");
    const auto missing = ReadWatchList(PathOf("missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Reason(),
              "cannot read the watch list " + PathOf("missing") + ": No such file or directory");
}

} // namespace
