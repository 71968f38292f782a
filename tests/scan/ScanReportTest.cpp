/*
 * Pins the exact text of scan reports and the rows that go into them. Hand-built reports go
 * through FormatReport and FormatReports in four formats, while probe outcomes, notes, DHCP states
 * and IPv6 sightings go through ReportRows, ReportDhcp and AddIPv6 to become rows. The
 * single-field helpers, the check lines and the host history have tests of their own. Most texts
 * are compared whole, so a new column or another escape means editing several expected strings
 * together. Each test builds its own data, so the tests depend on no order among themselves.
 */
#include "scan/ScanReport.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

// The three rows go from full to bare: one with nearly everything set, one with only a past
// sighting and a DHCP pool, and one with just an address and a state. The commas in the vendor and
// in the evidence make csv quote those fields, while tsv leaves them as they are.
TReport Sample() {
    // The fields are filled by position: network, time, rows, then the gateway's MAC.
    TReport report{"192.168.1.0/24", "2026-03-01T14:05:09Z", {}, "00:11:22:33:44:55"};
    // Filled by position too, so a field put in the middle of TReportRow would shift the values
    // after it. The second list holds the conflicting MACs, which only the json text shows; plain,
    // tsv and csv show just the flag or nothing.
    report.Rows.push_back({"192.168.1.7",
                           "in-use",
                           "00:22:72:01:02:03",
                           "printer01",
                           "mdns",
                           "Fuel Device, Corp.",
                           "2026-03-01T14:05:09Z",
                           {"conflict", "new"},
                           {"00:22:72:01:02:03", "02:42:ac:11:00:02"},
                           "printer",
                           {"mDNS _ipp._tcp", "mDNS model=LJ, 400"}});
    // The order is state, source, MAC, name and end of the lease. Tsv and csv print only the state
    // and the end; json prints all five.
    report.Rows.back().Dhcp = {"leased", "/var/lib/misc/dnsmasq.leases", "00:22:72:01:02:03",
                               "printer01", "2026-03-01T20:00:00Z"};
    report.Rows.push_back(
        {"192.168.1.8", "free", "", "", "", "", "2026-02-27T08:00:00Z", {"gone"}, {}});
    // The empty MAC, name and end come out as null in the json, unlike the row's own empty MAC and
    // name, which stay empty strings.
    report.Rows.back().Dhcp = {"pool", "/etc/dnsmasq.conf", "", "", ""};
    // With no DHCP part at all, json prints null for the whole object and csv leaves both its
    // columns blank.
    report.Rows.push_back({"192.168.1.9", "free", "", "", "", "", "", {}, {}});
    return report;
}

// A device whose name and vendor a spreadsheet would run as formulas.
TReport Formulas() {
    // The fields past the vendor keep their defaults, so the csv row ends in seven empty columns,
    // from SEEN to EVIDENCE.
    const TReportRow row{
        "10.0.0.7", "in-use",  "02:00:00:00:00:07", "=HYPERLINK(\"http://x\",\"y\")",
        "mdns",     "@SUM(A1)"};
    // The gateway's MAC is left out here, which the json shows as null.
    return {"10.0.0.0/24", "2026-03-01T14:05:09Z", {row}};
}

// Report is a function rather than a finished report, so the table holds only pointers and plain
// values, and the report is built when its test runs.
struct TFormatCase {
    const char* Name;
    TReport (*Report)();
    TReportFormat Format;
    const char* Expected;
};

class FormatReportTest : public testing::TestWithParam<TFormatCase> {};

} // namespace

TEST_P(FormatReportTest, PrintsTheRun) {
    EXPECT_EQ(FormatReport(GetParam().Report(), GetParam().Format), GetParam().Expected);
}

// Plain has five columns and tsv and csv thirteen, and a row keeps its empty columns up to the
// end. Only csv has a header, and only csv ends its lines with \r\n. Several flags are joined with
// a comma, several pieces of evidence with a semicolon and a space. The last three cases take the
// same formula-like texts: csv puts an apostrophe before them, while tsv and json must hand them
// on unchanged for programs that read the exact value.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatReportTest,
    testing::Values(
        TFormatCase{"Plain", Sample, TReportFormat::Plain,
                    "192.168.1.7\tin-use\t00:22:72:01:02:03\tprinter01\tmdns\n"
                    "192.168.1.8\tfree\t\t\t\n"
                    "192.168.1.9\tfree\t\t\t\n"},
        TFormatCase{"Tsv", Sample, TReportFormat::Tsv,
                    "192.168.1.7\tin-use\t00:22:72:01:02:03\tprinter01\tmdns\tFuel Device, "
                    "Corp.\t2026-03-01T14:05:09Z\tconflict,new\tleased\t2026-03-01T20:00:00Z\t\t"
                    "printer\tmDNS _ipp._tcp; mDNS model=LJ, 400\n"
                    "192.168.1.8\tfree\t\t\t\t\t2026-02-27T08:00:00Z\tgone\tpool\t\t\t\t\n"
                    "192.168.1.9\tfree\t\t\t\t\t\t\t\t\t\t\t\n"},
        TFormatCase{
            "Csv", Sample, TReportFormat::Csv,
            "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r\n"
            "192.168.1.7,in-use,00:22:72:01:02:03,printer01,mdns,\"Fuel Device, "
            "Corp.\",2026-03-01T14:05:09Z,\"conflict,new\",leased,2026-03-01T20:00:00Z,,"
            "printer,\"mDNS _ipp._tcp; mDNS model=LJ, 400\"\r\n"
            "192.168.1.8,free,,,,,2026-02-27T08:00:00Z,gone,pool,,,,\r\n"
            "192.168.1.9,free,,,,,,,,,,,\r\n"},
        TFormatCase{
            "Json", Sample, TReportFormat::Json,
            "{\"format_version\":1,\"network\":\"192.168.1.0/24\",\"gateway_mac\":"
            "\"00:11:22:33:44:55\",\"time\":\"2026-03-01T14:05:09Z\",\"hosts\":[\n"
            "{\"address\":\"192.168.1.7\",\"state\":\"in-use\",\"mac\":"
            "\"00:22:72:01:02:03\",\"name\":\"printer01\",\"source\":\"mdns\","
            "\"vendor\":\"Fuel Device, "
            "Corp.\",\"seen\":\"2026-03-01T14:05:09Z\",\"flags\":[\"conflict\",\"new\"],"
            "\"conflict_macs\":[\"00:22:72:01:02:03\",\"02:42:ac:11:00:02\"],"
            "\"dhcp\":{\"state\":\"leased\",\"source\":\"/var/lib/misc/dnsmasq.leases\","
            "\"mac\":\"00:22:72:01:02:03\",\"name\":\"printer01\","
            "\"expires\":\"2026-03-01T20:00:00Z\"},"
            "\"ipv6\":[],\"kind\":\"printer\",\"evidence\":[\"mDNS _ipp._tcp\",\"mDNS model=LJ, "
            "400\"]},\n"
            "{\"address\":\"192.168.1.8\",\"state\":\"free\",\"mac\":\"\",\"name\":\"\","
            "\"source\":\"\",\"vendor\":\"\",\"seen\":\"2026-02-27T08:00:00Z\",\"flags\":["
            "\"gone\"],"
            "\"conflict_macs\":[],\"dhcp\":{\"state\":\"pool\",\"source\":"
            "\"/etc/dnsmasq.conf\",\"mac\":null,\"name\":null,\"expires\":null},"
            "\"ipv6\":[],\"kind\":\"\",\"evidence\":[]},\n"
            "{\"address\":\"192.168.1.9\",\"state\":\"free\",\"mac\":\"\",\"name\":\"\","
            "\"source\":\"\",\"vendor\":\"\",\"seen\":\"\",\"flags\":[],"
            "\"conflict_macs\":[],\"dhcp\":null,\"ipv6\":[],\"kind\":\"\",\"evidence\":[]}]}\n"},
        TFormatCase{
            "CsvRunsNoFormula", Formulas, TReportFormat::Csv,
            "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r\n"
            "10.0.0.7,in-use,02:00:00:00:00:07,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\","
            "mdns,'@SUM(A1),,,,,,,\r\n"},
        TFormatCase{"TsvKeepsFormulaTextExact", Formulas, TReportFormat::Tsv,
                    "10.0.0.7\tin-use\t02:00:00:00:00:07\t=HYPERLINK(\"http://x\",\"y\")\tmdns\t"
                    "@SUM(A1)\t\t\t\t\t\t\t\n"},
        TFormatCase{"JsonKeepsFormulaTextExact", Formulas, TReportFormat::Json,
                    "{\"format_version\":1,\"network\":\"10.0.0.0/24\",\"gateway_mac\":null,"
                    "\"time\":\"2026-03-01T14:05:09Z\",\"hosts\":[\n"
                    "{\"address\":\"10.0.0.7\",\"state\":\"in-use\",\"mac\":\"02:00:00:00:00:07\","
                    "\"name\":\"=HYPERLINK(\\\"http://x\\\",\\\"y\\\")\",\"source\":\"mdns\","
                    "\"vendor\":\"@SUM(A1)\",\"seen\":\"\",\"flags\":[],\"conflict_macs\":[],"
                    "\"dhcp\":null,\"ipv6\":[],\"kind\":\"\",\"evidence\":[]}]}\n"}),
    RowName);

// Several networks: one after another in their order, under one csv header; json one object
// per network, each beginning a line.
TEST(FormatReports, ListsTheNetworksOneAfterAnother) {
    const std::vector<TReport> reports{Formulas(), Sample()};
    // The expected text is built from FormatReport, so new row text needs no edit here. Csv can't
    // be checked this way, because each FormatReport call brings its own header.
    for (const TReportFormat format :
         {TReportFormat::Plain, TReportFormat::Tsv, TReportFormat::Json}) {
        EXPECT_EQ(FormatReports(reports, format),
                  FormatReport(reports[0], format) + FormatReport(reports[1], format));
    }
    EXPECT_EQ(FormatReports(reports, TReportFormat::Csv),
              "ADDRESS,STATE,MAC,NAME,SOURCE,VENDOR,SEEN,FLAGS,DHCP,LEASE,IPV6,KIND,EVIDENCE\r\n"
              "10.0.0.7,in-use,02:00:00:00:00:07,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\","
              "mdns,'@SUM(A1),,,,,,,\r\n"
              "192.168.1.7,in-use,00:22:72:01:02:03,printer01,mdns,\"Fuel Device, "
              "Corp.\",2026-03-01T14:05:09Z,\"conflict,new\",leased,2026-03-01T20:00:00Z,,"
              "printer,\"mDNS _ipp._tcp; mDNS model=LJ, 400\"\r\n"
              "192.168.1.8,free,,,,,2026-02-27T08:00:00Z,gone,pool,,,,\r\n"
              "192.168.1.9,free,,,,,,,,,,,\r\n");
    // A list of one report must give the same csv as the report by itself, header included.
    EXPECT_EQ(FormatReports(std::vector<TReport>{Sample()}, TReportFormat::Csv),
              FormatReport(Sample(), TReportFormat::Csv));
}

// The answer holds the address, the MACs with their vendors, and a closing remark. It has no
// state: the word in the output follows from the number of MACs.
struct TCheckCase {
    const char* Name;
    TCheckAnswer Answer;
    const char* Expected;
};

class FormatCheckLinesTest : public testing::TestWithParam<TCheckCase> {};

// --check used to print the first MAC alone when two devices answered.
TEST_P(FormatCheckLinesTest, PrintsEveryMac) {
    EXPECT_EQ(FormatCheckLines(GetParam().Answer), GetParam().Expected);
}

// No MAC gives one free line with two blank columns, one MAC gives in-use, and two give a conflict
// line each, with the address and the remark repeated. Every line has five columns, so the first
// conflict line keeps the tab of its missing vendor.
INSTANTIATE_TEST_SUITE_P(
    Answers, FormatCheckLinesTest,
    testing::Values(
        TCheckCase{"Free",
                   {"10.0.0.7", {}, "never seen by Lumvex"},
                   "10.0.0.7\tfree\t\t\tnever seen by Lumvex\n"},
        TCheckCase{
            "OneMac",
            {"10.0.0.7", {{"00:22:72:01:02:03", "Fuel Device, Corp."}}, "last seen in use X"},
            "10.0.0.7\tin-use\t00:22:72:01:02:03\tFuel Device, Corp.\tlast seen in use X\n"},
        TCheckCase{"TwoMacsAreAConflict",
                   {"10.0.0.7",
                    {{"02:6c:76:00:00:07", ""}, {"00:00:5e:00:01:07", "ICANN, IANA Department"}},
                    "never seen by Lumvex"},
                   "10.0.0.7\tconflict\t02:6c:76:00:00:07\t\tnever seen by Lumvex\n"
                   "10.0.0.7\tconflict\t00:00:5e:00:01:07\tICANN, IANA Department\tnever seen by "
                   "Lumvex\n"}),
    RowName);

struct TCsvCase {
    const char* Name;
    const char* Text;
    const char* Field;
};

class CsvFieldTest : public testing::TestWithParam<TCsvCase> {};

// The apostrophe goes in before the quoting. Thus =\"a\" first becomes '=\"a\", and then its
// quotes are doubled and the whole is enclosed, which leaves the apostrophe inside the outer
// quotes.
TEST_P(CsvFieldTest, QuotesWhatNeedsItAndDisarmsFormulas) {
    EXPECT_EQ(CsvField(GetParam().Text), GetParam().Field);
}

// Only the first character decides on the apostrophe, so signs further on, or after a leading
// space, change nothing. A leading tab gets the apostrophe alone; a leading carriage return is a
// line break as well and so gets the quotes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFieldTest,
    testing::Values(TCsvCase{"Plain", "printer01", "printer01"}, TCsvCase{"Empty", "", ""},
                    TCsvCase{"Comma", "a,b", "\"a,b\""},
                    TCsvCase{"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    TCsvCase{"LineBreak", "a\nb", "\"a\nb\""},
                    TCsvCase{"LeadingEqualsRunsNoFormula", "=1+2", "'=1+2"},
                    TCsvCase{"LeadingPlusRunsNoFormula", "+1", "'+1"},
                    TCsvCase{"LeadingMinusRunsNoFormula", "-1+2", "'-1+2"},
                    TCsvCase{"LeadingAtRunsNoFormula", "@SUM(A1)", "'@SUM(A1)"},
                    TCsvCase{"LeadingTabRunsNoFormula", "\t=1", "'\t=1"},
                    TCsvCase{"LeadingCarriageReturnRunsNoFormula", "\r=1", "\"'\r=1\""},
                    TCsvCase{"FormulaWithQuotesIsMarkedThenQuoted", "=\"a\"", "\"'=\"\"a\"\"\""},
                    TCsvCase{"SignsPastTheStartStay", "a-b=c+d@e", "a-b=c+d@e"},
                    TCsvCase{"LeadingSpaceStays", " =1", " =1"}),
    RowName);

TEST(JsonString, EscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString(std::string("\x01\n\x7f", 3)), "\"\\u0001\\u000a\\u007f\"");
    // These three bytes are one character. Where char is signed they are negative, so a plain test
    // for values below 0x20 would take them for controls.
    EXPECT_EQ(JsonString("\xea\xb0\x80"), "\"\xea\xb0\x80\""); // UTF-8 stays as it is
}

TEST(ReportRows, FlagsVendorAndSeenFromTheNotes) {
    const TScanTarget target = *ParseScanTarget("10.0.0.9");
    std::vector<THostOutcome> hosts(target.Count());
    // The leading true is Settled. The tab in the name is there for the escaping checked below.
    hosts[6] = {true,
                {TProbeOutcome::Answered, TMacAddress{0x3c, 0x22, 0xfb, 0x10, 0x20, 0x30}},
                "bad\tname",
                TNameSource::Netbios};
    // Settled without an answer is what makes a host free; the hosts left untouched are unsettled
    // and come out as unknown.
    hosts[7] = {true, {TProbeOutcome::NotAnswered, std::nullopt}};
    hosts[9].Settled = true;
    hosts[9].Probe = {TProbeOutcome::Answered, TMacAddress{2, 0, 0, 0, 0, 10}};
    // A second MAC for one address is all the conflict flag needs; nothing is set in the notes for
    // this host.
    hosts[9].Probe.OtherMacs = {TMacAddress{2, 0, 0, 0, 1, 10}};
    THostNotesTable notes;
    notes[6].Vendor = "Apple, Inc.";
    // Zero is a real time, the start of 1970, and must not be taken for a missing one: the row is
    // expected to show it as a date.
    notes[6].LastSeen = 0;
    notes[6].Change.MacChanged = true;
    notes[7].Change.Gone = true;
    // Hands out pointers into the local table, which it captures by reference, so it may be used
    // only while notes exists.
    const TNotesLookup lookup = [&](std::size_t i) { return &notes[i]; };

    // With false only the hosts in use get a row, so the second row is hosts[9], not hosts[7]. The
    // size is asserted first because the lines below index into the result.
    const auto inUse = ReportRows(target, hosts, lookup, false);
    ASSERT_EQ(inUse.size(), 2u);
    EXPECT_EQ(inUse[0].Address, "10.0.0.7");
    EXPECT_EQ(inUse[0].Mac, "3c:22:fb:10:20:30");
    // A raw tab would split the name over two columns in tsv, so it becomes the four characters
    // \x09.
    EXPECT_EQ(inUse[0].Name, "bad\\x09name");
    EXPECT_EQ(inUse[0].Source, "netbios");
    EXPECT_EQ(inUse[0].Vendor, "Apple, Inc.");
    EXPECT_EQ(inUse[0].Seen, "1970-01-01T00:00:00Z");
    EXPECT_EQ(inUse[0].Flags, std::vector<std::string>{"changed"});
    EXPECT_EQ(inUse[1].Flags, std::vector<std::string>{"conflict"});
    EXPECT_EQ(inUse[1].ConflictMacs,
              (std::vector<std::string>{"02:00:00:00:00:0a", "02:00:00:00:01:0a"}));
    // MACs that begin with 00:00:5e:00:01 are set aside for VRRP virtual routers. One such MAC
    // among those that answered adds the second flag, and the conflict flag stays.
    hosts[9].Probe.OtherMacs = {TMacAddress{0x00, 0x00, 0x5e, 0x00, 0x01, 0x0a}};
    EXPECT_EQ(ReportRows(target, hosts, lookup, false)[1].Flags,
              (std::vector<std::string>{"conflict", "virtual-router"}));

    // With true each address has a row, so a row's index is again the host's place. Row 7 is free
    // yet carries the gone flag from its notes.
    const auto all = ReportRows(target, hosts, lookup, true);
    ASSERT_EQ(all.size(), 254u);
    EXPECT_EQ(all[7].State, "free");
    EXPECT_EQ(all[7].Flags, std::vector<std::string>{"gone"});
    EXPECT_EQ(all[0].State, "unknown");
}

// An empty Expected means that ReportDhcp gives nothing at all, which differs from a result with
// empty fields.
struct TDhcpTextCase {
    const char* Name;
    TDhcpAddressState State;
    std::optional<TReportDhcp> Expected;
};

class ReportDhcpTest : public testing::TestWithParam<TDhcpTextCase> {};

TEST_P(ReportDhcpTest, SaysTheStateAndWhatComesWithIt) {
    const auto dhcp = ReportDhcp(GetParam().State);
    // This must stop the test on a mismatch: past it, a value in dhcp means that Expected has one
    // too, so it can be dereferenced below.
    ASSERT_EQ(dhcp.has_value(), GetParam().Expected.has_value());
    if (!dhcp)
        return;
    const TReportDhcp& expected = *GetParam().Expected;
    EXPECT_EQ(dhcp->State, expected.State);
    EXPECT_EQ(dhcp->Source, expected.Source);
    EXPECT_EQ(dhcp->Mac, expected.Mac);
    EXPECT_EQ(dhcp->Name, expected.Name);
    EXPECT_EQ(dhcp->Expires, expected.Expires);
}

const TMacAddress LaptopMac{0x3c, 0x22, 0xfb, 0x10, 0x20, 0x30};

// Members left out of a state keep their defaults, and its missing MAC, name or end becomes an
// empty string. The end is in seconds since 1970: 1767225600 / 86400 is 20454 whole days, which is
// midnight at the start of 2026. A tab in a reservation's name is escaped as in a host's name.
INSTANTIATE_TEST_SUITE_P(
    States, ReportDhcpTest,
    testing::Values(TDhcpTextCase{"NoneIsNoText", {}, std::nullopt},
                    TDhcpTextCase{"Pool",
                                  {.State = TDhcpState::Pool, .Source = "/etc/dnsmasq.conf"},
                                  TReportDhcp{"pool", "/etc/dnsmasq.conf", "", "", ""}},
                    TDhcpTextCase{"LeaseWithItsEnd",
                                  {.State = TDhcpState::Leased,
                                   .Source = "kea",
                                   .Mac = LaptopMac,
                                   .Name = "laptop",
                                   .Expires = 1767225600},
                                  TReportDhcp{"leased", "kea", "3c:22:fb:10:20:30", "laptop",
                                              "2026-01-01T00:00:00Z"}},
                    TDhcpTextCase{"EndlessLeaseHasNoExpiry",
                                  {.State = TDhcpState::Leased, .Source = "f", .Mac = LaptopMac},
                                  TReportDhcp{"leased", "f", "3c:22:fb:10:20:30", "", ""}},
                    TDhcpTextCase{
                        "ReservationByNameOnlyWithItsNameEscaped",
                        {.State = TDhcpState::Reserved, .Source = "f", .Name = "pr\tinter"},
                        TReportDhcp{"reserved", "f", "", "pr\\x09inter", ""}}),
    RowName);

TEST(ReportRows, EveryRowHasItsDhcpStateInUseOrFree) {
    const TScanTarget target = *ParseScanTarget("10.0.0.9");
    std::vector<THostOutcome> hosts(target.Count());
    hosts[6] = {true, {TProbeOutcome::Answered, TMacAddress{2, 0, 0, 0, 0, 7}}};
    hosts[7] = {true, {TProbeOutcome::NotAnswered, std::nullopt}};
    const TDhcpLookup dhcp = [](std::uint32_t address) {
        if (address == 0x0A000007)
            return TDhcpAddressState{.State = TDhcpState::Leased, .Source = "leases"};
        if (address == 0x0A000008)
            return TDhcpAddressState{.State = TDhcpState::Reserved, .Source = "conf"};
        return TDhcpAddressState{};
    };
    // The empty braces pass no notes lookup, so the rows must come out without one.
    const auto rows = ReportRows(target, hosts, {}, true, dhcp);
    ASSERT_EQ(rows.size(), 254u);
    ASSERT_TRUE(rows[6].Dhcp);
    EXPECT_EQ(rows[6].State, "in-use");
    EXPECT_EQ(rows[6].Dhcp->State, "leased");
    ASSERT_TRUE(rows[7].Dhcp);
    EXPECT_EQ(rows[7].Dhcp->State, "reserved");
    EXPECT_FALSE(rows[8].Dhcp);
    EXPECT_FALSE(ReportRows(target, hosts, {}, true)[6].Dhcp);
}

TEST(FormatHostHistory, SeenMacsAndNames) {
    TNetworkMemory memory;
    memory.Network = "10.0.0.0/24 if 02:00:00:00:00:09";
    memory.LastRun = 86400;
    memory.Runs = 2;
    // The MAC and the name each carry the times they were first and last seen: 0 and 86400 for the
    // MAC, which print as the first and the second of January 1970, and 0 and 60 for the name, one
    // minute apart.
    memory.Hosts[6] = {
        {{{0x00, 0x22, 0x72, 1, 2, 3}, 0, 86400}}, {{"printer01", "dns", 0, 60}}, 86400, true};
    EXPECT_EQ(FormatNetworkLine(memory),
              "10.0.0.0/24 if 02:00:00:00:00:09\t2 runs\tlast 1970-01-02T00:00:00Z\n");
    // The last argument is the host number within the network, one more than the index into Hosts:
    // 7 reads Hosts[6].
    EXPECT_EQ(FormatHostHistory("10.0.0.7", memory, 7),
              "10.0.0.7\t10.0.0.0/24 if 02:00:00:00:00:09\tseen\t1970-01-02T00:00:00Z\tlast run\n"
              "10.0.0.7\t10.0.0.0/24 if 02:00:00:00:00:09\tmac\t00:22:72:01:02:03\t"
              "1970-01-01T00:00:00Z\t1970-01-02T00:00:00Z\n"
              "10.0.0.7\t10.0.0.0/24 if 02:00:00:00:00:09\tname\tprinter01 (dns)\t"
              "1970-01-01T00:00:00Z\t1970-01-01T00:01:00Z\n");
    // A host with nothing remembered gives an empty text, not a line with blanks.
    EXPECT_EQ(FormatHostHistory("10.0.0.8", memory, 8), "");
    memory.Hosts[6].Macs[0].Kind = "printer";
    // The text holds the escape sequence that clears a terminal. Its first byte must be printed as
    // the four characters \x1B, so that showing the history doesn't carry it out.
    memory.Hosts[6].Macs[0].Evidence = "mDNS model=\x1b[2J";
    // The searched text spans the end of the MAC's line and the line after it, so it also checks
    // that the kind follows directly on its MAC.
    EXPECT_NE(FormatHostHistory("10.0.0.7", memory, 7)
                  .find("\tmac\t00:22:72:01:02:03\t1970-01-01T00:00:00Z\t1970-01-02T00:00:00Z\n"
                        "10.0.0.7\t10.0.0.0/24 if 02:00:00:00:00:09\tkind\t00:22:72:01:02:03\t"
                        "printer\tmDNS model=\\x1B[2J\n"),
              std::string::npos)
        << FormatHostHistory("10.0.0.7", memory, 7);
    // This host printed nothing before, so Folded alone is enough for a line. Its first number is
    // printed as it is, the other two as times.
    memory.Hosts[7].Folded = {10384, 60, 86400};
    EXPECT_EQ(FormatHostHistory("10.0.0.8", memory, 8),
              "10.0.0.8\t10.0.0.0/24 if 02:00:00:00:00:09\tfolded\t10384\t"
              "1970-01-01T00:01:00Z\t1970-01-02T00:00:00Z\n");
}

namespace {

// Only the last byte of the MAC varies, so Sighting(5, ...) belongs to the row with
// 02:00:00:00:00:05 in TwoHosts.
TIPv6Sighting Sighting(std::uint8_t macLast, const char* address) {
    return {TMacAddress{2, 0, 0, 0, 0, macLast}, ParseIPv6(address).value()};
}

// The last byte of each MAC equals the last number of its address. The rows begin without flags or
// IPv6 addresses, so whatever the tests find there came from AddIPv6.
TReport TwoHosts() {
    TReport report{"10.0.0.0/24", "2026-03-01T14:05:09Z", {}};
    report.Rows.push_back({"10.0.0.5", "in-use", "02:00:00:00:00:05"});
    report.Rows.push_back({"10.0.0.6", "in-use", "02:00:00:00:00:06"});
    return report;
}

} // namespace

TEST(AddIPv6, GivesEachRowItsMacsAddressesWithTheirKinds) {
    TReport report = TwoHosts();
    // Sightings join rows by MAC. fe80::5 is given twice but must be listed once, and the
    // addresses keep the order in which they were given. The kind comes from the prefix: fe80 is
    // link-local, fd77 unique-local, and 2001:db8 counts as global.
    AddIPv6(report,
            {Sighting(5, "fe80::5"), Sighting(5, "fd77::5"), Sighting(5, "fe80::5"),
             Sighting(6, "2001:db8::6")},
            "2026-03-01T14:05:09Z", false);
    ASSERT_EQ(report.Rows.size(), 2u);
    EXPECT_EQ(report.Rows[0].IPv6,
              (std::vector<TReportIPv6>{{"fe80::5", "link-local", "2026-03-01T14:05:09Z"},
                                        {"fd77::5", "unique-local", "2026-03-01T14:05:09Z"}}));
    ASSERT_EQ(report.Rows[1].IPv6.size(), 1u);
    EXPECT_EQ(report.Rows[1].IPv6[0].Kind, "global");
    EXPECT_TRUE(report.Rows[0].Flags.empty());
    // The addresses share the eleventh column, joined with a comma; their kinds and times don't
    // appear in tsv.
    EXPECT_EQ(FormatReport(report, TReportFormat::Tsv),
              "10.0.0.5\tin-use\t02:00:00:00:00:05\t\t\t\t\t\t\t\tfe80::5,fd77::5\t\t\n"
              "10.0.0.6\tin-use\t02:00:00:00:00:06\t\t\t\t\t\t\t\t2001:db8::6\t\t\n");
}

TEST(AddIPv6, ListsAnIPv6OnlyDeviceOnlyWhenAsked) {
    for (const bool ipv6Only : {false, true}) {
        TReport report = TwoHosts();
        // The MAC ending in 09 matches neither row. With the flag off the sighting adds no row;
        // with it on, a third row is appended after the two.
        AddIPv6(report, {Sighting(9, "fe80::9")}, "2026-03-01T14:05:09Z", ipv6Only);
        ASSERT_EQ(report.Rows.size(), ipv6Only ? 3u : 2u);
        if (!ipv6Only)
            continue;
        EXPECT_EQ(report.Rows[2].Address, "");
        EXPECT_EQ(report.Rows[2].State, "ipv6-only");
        EXPECT_EQ(report.Rows[2].Mac, "02:00:00:00:00:09");
        ASSERT_EQ(report.Rows[2].IPv6.size(), 1u);
    }
}

// Two networks on one link: a MAC that the other network lists is no IPv6-only device.
TEST(AddIPv6, GivesNoIPv6OnlyRowToAMacListedElsewhere) {
    TReport report = TwoHosts();
    // The last argument names the MACs listed elsewhere. The sighting of 08 shows that only the
    // named MAC is held back, not each unmatched one.
    AddIPv6(report, {Sighting(9, "fe80::9"), Sighting(8, "fe80::8")}, "2026-03-01T14:05:09Z", true,
            {"02:00:00:00:00:09"});
    ASSERT_EQ(report.Rows.size(), 3u);
    EXPECT_EQ(report.Rows[2].Mac, "02:00:00:00:00:08");
}

TEST(AddIPv6, AnAddressOfTwoMacsIsAConflictOnBoth) {
    TReport report = TwoHosts();
    // fd77::7 is claimed by both MACs, fe80::6 by one. Each row gets the conflict flag once, and
    // the shared address lists both MACs, the row's own included.
    AddIPv6(report, {Sighting(5, "fd77::7"), Sighting(6, "fd77::7"), Sighting(6, "fe80::6")},
            "2026-03-01T14:05:09Z", false);
    for (const TReportRow& row : report.Rows) {
        EXPECT_EQ(row.Flags, std::vector<std::string>{"conflict"}) << row.Address;
        EXPECT_EQ(row.IPv6[0].ConflictMacs,
                  (std::vector<std::string>{"02:00:00:00:00:05", "02:00:00:00:00:06"}));
    }
    // The conflict belongs to the address, not to the row: the second address of the same host
    // stays without one.
    EXPECT_TRUE(report.Rows[1].IPv6[1].ConflictMacs.empty());
    const std::string json = FormatReport(report, TReportFormat::Json);
    // The closing brackets end the list after one address, so this matches the first host; the
    // second has fe80::6 following.
    EXPECT_NE(json.find("\"ipv6\":[{\"address\":\"fd77::7\",\"kind\":\"unique-local\",\"seen\":"
                        "\"2026-03-01T14:05:09Z\",\"temporary\":false,\"conflict_macs\":["
                        "\"02:00:00:00:00:05\",\"02:00:00:00:00:06\"]}]"),
              std::string::npos)
        << json;
}

// An IPv6-only row's empty address once lost its column: the row began with its state.
TEST(AddIPv6, AnIPv6OnlyRowKeepsItsEmptyAddressColumn) {
    TReport report = TwoHosts();
    AddIPv6(report, {Sighting(9, "fe80::9")}, "2026-03-01T14:05:09Z", true);
    const std::string tsv = FormatReport(report, TReportFormat::Tsv);
    // The search begins with the end of the line before, so the tab after it proves that the row
    // starts with an empty address. Eight tabs after the MAC put fe80::9 in the eleventh column,
    // as in rows that have an address.
    EXPECT_NE(tsv.find("\n\tipv6-only\t02:00:00:00:00:09\t\t\t\t\t\t\t\tfe80::9\t\t\n"),
              std::string::npos)
        << tsv;
}
