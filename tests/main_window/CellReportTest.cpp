/*
 * Checks the console report for one cell, given the network prefix, the host number and the cell's
 * text. Each row is played twice: ReportCell writes to one console, the expected script to
 * another, and the two must match. The text carries the state: empty means not probed, a leading *
 * means in use, with a name after the first comma, and other text means free.
 */
#include "ConsoleScript.h"

#include "main_window/CellReport.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TReportCase {
    const char* Name;
    const char* Prefix;
    int Host;
    // The raw cell text, as in "*17,printer01". Host 255 is reported as no target before this text
    // counts at all.
    std::string Text;
    TConsoleScript Expected;
};

class CellReportTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(CellReportTest, WritesWhatTheCellSays) {
    const TReportCase& c = GetParam();
    // Earlier output stays: the report comes below it.
    const TConsoleScript before = {Line(clWhite, "earlier")};
    TReferenceConsole got;
    got.Play(before);
    ReportCell(got.Crt(), c.Prefix, c.Host, c.Text);
    // The same earlier line goes first on the second console too, so a report that cleared or
    // overwrote it would fail the match.
    TConsoleScript expected = before;
    expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
    EXPECT_TRUE(TReferenceConsole().Play(expected).Matches(got.Crt()));
}

// The rows settle the order of the decisions: host 255 first, then empty text, then the leading *.
// Only the first comma separates, so "*100,printer,100.lab" gives the name "printer,100.lab". In
// "a\r\nb\xff" the two control characters and the invalid UTF-8 byte each turn into U+FFFD, which
// keeps a name from breaking the report's line.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellReportTest,
    ::testing::Values(
        TReportCase{
            "NotProbed",
            "192.168.0.",
            17,
            "",
            {Colored(clSilver, "IP:192.168.0.17 >>>> "),
             PlainLine("  아직 체크하지 못했습니다. [검색 시작] 버튼을 클릭하여 주십시오.")}},
        TReportCase{
            "BeforeTheFirstScan",
            "",
            3,
            "",
            {Colored(clSilver, "IP:3 >>>> "),
             PlainLine("  아직 체크하지 못했습니다. [검색 시작] 버튼을 클릭하여 주십시오.")}},
        TReportCase{
            "NotATarget",
            "10.77.0.",
            255,
            "",
            {Colored(clSilver, "IP:10.77.0.255 >>>> "), PlainLine("  검색 대상이 아닙니다.")}},
        TReportCase{
            "NotATargetEvenWithText",
            "10.77.0.",
            255,
            "*255,odd",
            {Colored(clSilver, "IP:10.77.0.255 >>>> "), PlainLine("  검색 대상이 아닙니다.")}},
        TReportCase{
            "Free",
            "10.77.0.",
            42,
            "42",
            {Colored(clSilver, "IP:10.77.0.42 >>>> "), Line(clLime, " 사용 가능한 IP 입니다.")}},
        TReportCase{
            "FreeDespiteAComma",
            "10.77.0.",
            42,
            ",late",
            {Colored(clSilver, "IP:10.77.0.42 >>>> "), Line(clLime, " 사용 가능한 IP 입니다.")}},
        TReportCase{"InUse",
                    "10.77.0.",
                    7,
                    "*7",
                    {Colored(clSilver, "IP:10.77.0.7 >>>> "), Line(clSilver, " 사용 중 입니다.")}},
        TReportCase{"Named",
                    "192.168.0.",
                    17,
                    "*17,printer01",
                    {Colored(clSilver, "IP:192.168.0.17 >>>> "), Colored(clYellow, " printer01"),
                     Line(clSilver, " 이(가) 사용 중입니다.")}},
        TReportCase{"NameWithCommas",
                    "10.77.0.",
                    100,
                    "*100,printer,100.lab",
                    {Colored(clSilver, "IP:10.77.0.100 >>>> "),
                     Colored(clYellow, " printer,100.lab"),
                     Line(clSilver, " 이(가) 사용 중입니다.")}},
        TReportCase{"HostileName",
                    "10.77.0.",
                    9,
                    "*9,a\r\nb\xff",
                    {Colored(clSilver, "IP:10.77.0.9 >>>> "),
                     Colored(clYellow, " a\uFFFD\uFFFDb\uFFFD"),
                     Line(clSilver, " 이(가) 사용 중입니다.")}}),
    RowName);

// A name longer than a row must still leave the cursor in column 0, so that the next report starts
// on a line of its own.
TEST(CellReport, LongNameWrapsAndEndsItsLine) {
    TReferenceConsole console;
    ReportCell(console.Crt(), "10.77.0.", 9, "*9," + std::string(1024, 'n'));
    EXPECT_EQ(console.Crt().CursorX(), 0);
    EXPECT_EQ(console.Crt().CursorY(), console.Crt().Rows() - 1); // scrolled, on the last row
}

} // namespace
