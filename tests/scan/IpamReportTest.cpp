/*
 * Checks the CSV text made from scan reports for import into NetBox and phpIPAM. Each case formats
 * a row both ways, since the two layouts share the same description but differ in columns, status
 * words and the prefix length after the address. Further tests cover which rows are left out,
 * several networks under one header, and the rule for what may stand in a host name column. The
 * expected text is compared whole, so column order, quoting and line ends all count.
 */
#include "scan/IpamReport.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

// Only the name and its source vary here, because they decide whether the name goes to the host
// name column or into the description. The comma in the vendor forces the description to be
// quoted.
TReportRow InUse(std::string name, std::string source) {
    return {.Address = "10.77.0.5",
            .State = "in-use",
            .Mac = "02:6c:76:00:00:05",
            .Name = std::move(name),
            .Source = std::move(source),
            .Vendor = "Acme, Inc.",
            .Seen = "2026-03-01T14:05:09Z"};
}

// One row with the line expected from each format, so a change to the shared description shows up
// in both.
struct TIpamCase {
    const char* Name;
    TReportRow Row;
    const char* NetBox;  // its line, without CR LF
    const char* PhpIpam; // the same
};

class IpamReport : public testing::TestWithParam<TIpamCase> {};

TEST_P(IpamReport, Lines) {
    const TReport report{"10.77.0.0/24", "2026-03-01T14:05:09Z", {GetParam().Row}, "", 24};
    // Lines end in CR LF, the header's included, so the expected strings must carry both
    // characters.
    const std::string netBoxHeader = "address,status,dns_name,description,tags\r\n";
    const std::string phpIpamHeader = "IP address,Hostname,Description,MAC,Note,Tag\r\n";
    EXPECT_EQ(FormatNetBoxCsv(report), netBoxHeader + GetParam().NetBox + "\r\n");
    EXPECT_EQ(FormatPhpIpamCsv(report), phpIpamHeader + GetParam().PhpIpam + "\r\n");
}

// A name that is no DNS name, such as Living Room TV or -2+3, moves into the description with its
// source, and one equal to the address is dropped. The words "name" or "vendor" before a value
// keep a field from starting with = or -, which a spreadsheet would take for a formula. A field
// with a comma or quote is quoted and its quotes doubled; the conflict text has neither and stays
// bare. In use gives active and Used, but a lease or pool gives dhcp and DHCP, and a reservation
// gives reserved and Reserved.
INSTANTIATE_TEST_SUITE_P(
    Rows, IpamReport,
    testing::Values(
        TIpamCase{"DnsNameAndAVendorWithAComma", InUse("printer.lan", "dns"),
                  "10.77.0.5/24,active,printer.lan,\"MAC 02:6c:76:00:00:05; vendor Acme, Inc.; "
                  "last seen 2026-03-01T14:05:09Z\",",
                  "10.77.0.5,printer.lan,\"MAC 02:6c:76:00:00:05; vendor Acme, Inc.; last seen "
                  "2026-03-01T14:05:09Z\",02:6c:76:00:00:05,last seen 2026-03-01T14:05:09Z,Used"},
        TIpamCase{"AFriendlyNameIsNoDnsName", InUse("Living Room TV", "upnp"),
                  "10.77.0.5/24,active,,\"name Living Room TV (upnp); MAC 02:6c:76:00:00:05; "
                  "vendor Acme, Inc.; last seen 2026-03-01T14:05:09Z\",",
                  "10.77.0.5,,\"name Living Room TV (upnp); MAC 02:6c:76:00:00:05; vendor Acme, "
                  "Inc.; last seen 2026-03-01T14:05:09Z\",02:6c:76:00:00:05,last seen "
                  "2026-03-01T14:05:09Z,Used"},
        TIpamCase{"AFormulaIsNeverAField",
                  {.Address = "10.77.0.6",
                   .State = "in-use",
                   .Name = "-2+3",
                   .Source = "netbios",
                   .Vendor = "=HYPERLINK(\"x\")"},
                  "10.77.0.6/24,active,,\"name -2+3 (netbios); vendor =HYPERLINK(\"\"x\"\")\",",
                  "10.77.0.6,,\"name -2+3 (netbios); vendor =HYPERLINK(\"\"x\"\")\",,,Used"},
        TIpamCase{"TheAddressAsNameAndAConflict",
                  {.Address = "10.77.0.7",
                   .State = "in-use",
                   .Mac = "02:6c:76:00:00:07",
                   .Name = "10.77.0.7",
                   .Source = "address",
                   .ConflictMacs = {"02:6c:76:00:00:07", "02:6c:76:01:00:07"}},
                  "10.77.0.7/24,active,,MAC 02:6c:76:00:00:07; conflict: 02:6c:76:00:00:07 "
                  "02:6c:76:01:00:07,",
                  "10.77.0.7,,MAC 02:6c:76:00:00:07; conflict: 02:6c:76:00:00:07 "
                  "02:6c:76:01:00:07,02:6c:76:00:00:07,,Used"},
        TIpamCase{"ALeaseInUse",
                  {.Address = "10.77.0.8",
                   .State = "in-use",
                   .Mac = "02:6c:76:00:00:08",
                   .Name = "laptop",
                   .Source = "dhcp",
                   .Dhcp = TReportDhcp{.State = "leased",
                                       .Source = "/var/lib/misc/dnsmasq.leases",
                                       .Mac = "02:6c:76:00:00:08",
                                       .Expires = "2026-03-01T15:00:00Z"}},
                  "10.77.0.8/24,dhcp,laptop,MAC 02:6c:76:00:00:08; DHCP leased until "
                  "2026-03-01T15:00:00Z,",
                  "10.77.0.8,laptop,MAC 02:6c:76:00:00:08; DHCP leased until "
                  "2026-03-01T15:00:00Z,02:6c:76:00:00:08,,DHCP"},
        // Nobody answers for it: the reservation gives the name and the MAC.
        TIpamCase{"AReservationNotInUse",
                  {.Address = "10.77.0.9",
                   .State = "free",
                   .Dhcp = TReportDhcp{.State = "reserved",
                                       .Source = "/etc/dnsmasq.conf",
                                       .Mac = "02:6c:76:00:00:09",
                                       .Name = "Kitchen Pi"}},
                  "10.77.0.9/24,reserved,,name Kitchen Pi (dhcp); MAC 02:6c:76:00:00:09; DHCP "
                  "reserved,",
                  "10.77.0.9,,name Kitchen Pi (dhcp); MAC 02:6c:76:00:00:09; DHCP "
                  "reserved,02:6c:76:00:00:09,,Reserved"},
        TIpamCase{"APoolsAddressUnknown",
                  {.Address = "10.77.0.10",
                   .State = "unknown",
                   .Dhcp = TReportDhcp{.State = "pool", .Source = "/etc/dnsmasq.conf"}},
                  "10.77.0.10/24,dhcp,,DHCP pool,",
                  "10.77.0.10,,DHCP pool,,,DHCP"}),
    RowName);

// With --all: the addresses no DHCP source knows stay out; several networks under one header.
TEST(IpamReport, SeveralNetworksUnderOneHeader) {
    const TReport first{"10.77.0.0/24",
                        "",
                        {{.Address = "10.77.0.1", .State = "free"},
                         {.Address = "10.77.0.2",
                          .State = "free",
                          .Dhcp = TReportDhcp{.State = "pool", .Source = "kea"}}},
                        "",
                        24};
    // A different prefix length from the first network's, so a line that took the wrong report's
    // length would show.
    const TReport second{"10.78.0.0/16", "", {{.Address = "10.78.1.1", .State = "in-use"}}, "", 16};
    const std::vector<TReport> reports{first, second};
    // The header appears once, ahead of both networks, and each address carries its own network's
    // length: /24, then /16.
    EXPECT_EQ(FormatIpamReports(reports, TReportFormat::NetBoxCsv),
              "address,status,dns_name,description,tags\r\n10.77.0.2/24,dhcp,,DHCP pool,\r\n"
              "10.78.1.1/16,active,,,\r\n");
    // The phpIPAM address column has no prefix length, so the two networks differ here only in
    // their addresses.
    EXPECT_EQ(FormatIpamReports(reports, TReportFormat::PhpIpamCsv),
              "IP address,Hostname,Description,MAC,Note,Tag\r\n10.77.0.2,,DHCP pool,,,DHCP\r\n"
              "10.78.1.1,,,,,Used\r\n");
    // Plain CSV is not one of the two import layouts, so the call must give just what the general
    // formatter gives.
    EXPECT_EQ(FormatIpamReports(reports, TReportFormat::Csv),
              FormatReports(reports, TReportFormat::Csv));
}

TEST(IpamReport, OnlyAddressesInUseWithTheNetworksPrefixLength) {
    // No row has DHCP data, so the free and the unknown address are both left out and a single
    // line remains.
    const TReport report{
        "10.77.0.0/16",
        "",
        {{.Address = "10.77.0.1", .State = "free"},
         {.Address = "10.77.3.100", .State = "in-use", .Name = "h.lan", .Source = "dns"},
         {.Address = "10.77.3.101", .State = "unknown"}},
        "",
        16};
    EXPECT_EQ(FormatNetBoxCsv(report),
              "address,status,dns_name,description,tags\r\n10.77.3.100/16,active,h.lan,,\r\n");
    // The entry point for a single report writes the header too, as the one for several does.
    EXPECT_EQ(FormatIpamReport(report, TReportFormat::PhpIpamCsv),
              "IP address,Hostname,Description,MAC,Note,Tag\r\n10.77.3.100,h.lan,,,,Used\r\n");
}

// Text is judged by itself, without a source or a report around it.
struct TDnsNameCase {
    const char* Name;
    const char* Text;
    bool DnsName;
};

class IpamDnsName : public testing::TestWithParam<TDnsNameCase> {};

TEST_P(IpamDnsName, Is) {
    EXPECT_EQ(IsIpamDnsName(GetParam().Text), GetParam().DnsName);
}

// Every label needs at least one character and may not begin or end with a hyphen, while hyphens
// inside, digits and underscores are accepted. One dot at the end is allowed, as in nas.lan., but
// a dot alone leaves no label at all. The backslashes of an escaped name rule it out, as a blank
// does.
INSTANTIATE_TEST_SUITE_P(Rows, IpamDnsName,
                         testing::Values(TDnsNameCase{"OneLabel", "printer", true},
                                         TDnsNameCase{"Dotted", "nas-2.home_lab.lan", true},
                                         TDnsNameCase{"TrailingDot", "nas.lan.", true},
                                         TDnsNameCase{"Empty", "", false},
                                         TDnsNameCase{"DotAlone", ".", false},
                                         TDnsNameCase{"EmptyLabel", "nas..lan", false},
                                         TDnsNameCase{"Blank", "living room", false},
                                         TDnsNameCase{"LeadingHyphen", "-x.lan", false},
                                         TDnsNameCase{"TrailingHyphen", "x-.lan", false},
                                         TDnsNameCase{"Escaped", "caf\\xc3\\xa9", false}),
                         RowName);

} // namespace
