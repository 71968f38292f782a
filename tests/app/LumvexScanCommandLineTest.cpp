// lumvex-scan's command line read and checked, without a network: what each spelling becomes,
// and every refusal with its words.
#include "app/LumvexScanCommandLine.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// The command in words: the action, its address, then each setting that is not the default.
std::string Summary(const TScanCommand& command) {
    // The action's number picks its word here, so the words must stand in the order of the action
    // enumeration: value 1 has to be the check for the rows beginning "check" to hold. An action
    // added or moved there needs the same change here, or the index names the wrong word or runs
    // past the array.
    static const char* const Actions[] = {"scan",    "check",        "history", "help",
                                          "version", "dhcp-servers", "wake"};
    // Indexed by the number of the report format in the same way. "plain" is not printed, since
    // the plain format is skipped below, but its entry keeps the others in their places: without
    // it each later format would be shown under its neighbour's name.
    static const char* const Formats[] = {"plain", "tsv",        "csv",
                                          "json",  "netbox-csv", "phpipam-csv"};
    // The action is written even when it is the default, so an empty command line still has a
    // summary: {} reads to "scan". Everything after it starts with its own blank, which is why no
    // separator has to be trimmed.
    std::string text = Actions[static_cast<int>(command.Action)];
    for (const TNetworkTarget& target : command.Targets)
        text += " " + target.Text();
    // The single IPv4 address of a check, a wake or a history is kept apart from the scan's
    // targets. It may be absent: "--history" alone reads to just "history". It is a number in host
    // byte order, hence the matching formatter.
    if (command.Host)
        text += " " + DottedHostOrder(*command.Host);
    // Written out again from the parsed value, not from the typed text, so rows also show that
    // spellings of one address fall together: "fd77:0::0:1" becomes "fd77::1".
    if (command.Host6)
        text += " " + IPv6Text(*command.Host6);
    // Also written from the parsed value: a row gives "52:54:00:AB:cd:01" in mixed case and
    // expects "52:54:00:ab:cd:01". A wake holds either this or an address, depending on what its
    // value was.
    if (command.WakeMac)
        text += " " + MacText(*command.WakeMac);
    // 60 has to equal the default wait of the command, or every row without --wait would gain a "
    // wait=" word. A wait given as 60 looks the same as none, so a row that means to show the
    // option being read needs another number, such as 3600.
    if (command.WaitSeconds != 60)
        text += " wait=" + std::to_string(command.WaitSeconds);
    if (command.All)
        text += " all";
    // Names are on unless switched off, so the departure from the default is the false value and
    // the word is the option's own spelling.
    if (!command.Names)
        text += " no-names";
    // This runs for a watch as well: "--watch --format json" sets the report format and the watch
    // format, and the expected text names both, "format=json watch=json".
    if (command.Format != TReportFormat::Plain)
        text += std::string(" format=") + Formats[static_cast<int>(command.Format)];
    if (!command.Interface.empty())
        text += " interface=" + command.Interface;
    // Asks whether the rate paces at all, not whether the option was given: "--rate 0" leaves no
    // word. The text keeps the window when there is one, so "30/5s" comes back as "rate=30/5s" and
    // not as 6 a second.
    if (command.Rate.Paced())
        text += " rate=" + ProbeRateText(command.Rate);
    // A bare " watch" stands for any watch format other than JSON. With "--format=tsv" the summary
    // is therefore "format=tsv watch", the same last word as for a watch with no format given.
    if (command.Watch)
        text += command.WatchFormat == TWatchFormat::Json ? " watch=json" : " watch";
    // Zero means no interval was given; the parser refuses "--interval 0", so no accepted value is
    // hidden by this test. A plain "--watch" row expects no interval word, which holds the parser
    // to leaving the field at 0 rather than filling in a number.
    if (command.IntervalSeconds)
        text += " interval=" + std::to_string(command.IntervalSeconds);
    if (command.Syslog)
        text += " syslog";
    if (!command.MetricsFile.empty())
        text += " metrics-file=" + command.MetricsFile;
    if (command.MetricsListen)
        text += " metrics-listen=" + DottedHostOrder(command.MetricsListen->Address) + ":" +
                std::to_string(command.MetricsListen->Port);
    if (command.Journal)
        text += " journal";
    // The value is written without quotes, blanks included: "--exec=/usr/local/bin/alert me" gives
    // "exec=/usr/local/bin/alert me". That the blank belongs to the path is visible only by
    // comparing with the row's arguments.
    if (!command.Exec.empty())
        text += " exec=" + command.Exec;
    if (command.TestEvent)
        text += " test-event";
    if (!command.WatchList.empty())
        text += " watch-list=" + command.WatchList;
    // Presence is tested first and the count read afterwards, because --suggest may come without a
    // number. Such a bare option still gives a count, "suggest=1", whether it stands last or is
    // followed by an address.
    if (command.Suggest)
        text += " suggest=" + std::to_string(*command.Suggest);
    // Adds one word for each path, in the order of the list, so a repeated option shows as
    // repeated words and an empty list as nothing. It captures the text by reference and appends
    // straight to it.
    const auto list = [&](const char* what, const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            text += std::string(" ") + what + "=" + path;
    };
    // The kinds are written in this fixed order, whatever the order on the command line. In the
    // row that repeats all three, a.leases, dnsmasq.conf, /run/kea/s and b.csv arrive mixed, yet
    // both leases come first, then both configs, then both sockets. Order is kept only within one
    // kind.
    list("leases", command.Dhcp.LeaseFiles);
    list("config", command.Dhcp.ConfigFiles);
    list("kea", command.Dhcp.KeaSockets);
    return text;
}

// The prefix makes the help flag part of the compared text, so a row fails if the right words come
// with the wrong flag. "--bogus" expects "refused, see --help: ", while the address "192.168.0"
// expects plain "refused: ". The exit status is not included; the tests check it themselves.
std::string Summary(const TRefusal& refusal) {
    return (refusal.TryHelp ? "refused, see --help: " : "refused: ") + refusal.Reason;
}

// Takes the arguments without the program's name: an empty list is the command typed alone. Both
// parameterized tests enter the parser here, so their rows are written the same way.
std::variant<TScanCommand, TRefusal> Parse(const std::vector<const char*>& args) {
    return ParseScanCommandLine(args);
}

// The visitor picks the overload for whichever alternative is held. Both of those overloads must
// be declared above this one: a command or a refusal also converts to the variant, so without the
// exact match the call could come back to this function and never end.
std::string Summary(const std::variant<TScanCommand, TRefusal>& parsed) {
    return std::visit([](const auto& outcome) { return Summary(outcome); }, parsed);
}

// One command line and the text it must read to. Rows are filled by position, so the order of the
// fields matters to all of them.
struct TLineCase {
    // Not read by the test body. The suites pass RowName as their name generator, and GoogleTest
    // wants the generated names to be unique within a suite and made of letters, digits and
    // underscores.
    const char* Name;
    // Pointers to string literals, which live as long as the program, so rows can be copied freely
    // while GoogleTest stores them. A row built from a temporary string's c_str() would be left
    // pointing at freed memory.
    std::vector<const char*> Args;
    // Compared whole with the summary. A setting that changed without being asked for therefore
    // fails the row too, not just a missing one.
    const char* Outcome;
};

// Carries no state: it ties the row type to the test, so that the accepted and the refused suite
// run through the same body.
class ScanCommandLine : public testing::TestWithParam<TLineCase> {};

// The row does not say which kind of result it expects; the summary's first word does, "refused"
// or an action. That lets refusals sit in either suite beside the spellings they contrast with.
TEST_P(ScanCommandLine, ReadsTo) {
    const auto parsed = Parse(GetParam().Args);
    EXPECT_EQ(Summary(parsed), GetParam().Outcome);
    // The exit status is missing from the summary, so it is checked apart. For an accepted command
    // get_if gives null and the check is skipped. Status 2 is demanded of all refusals here, with
    // or without the pointer to --help.
    if (const auto* refusal = std::get_if<TRefusal>(&parsed)) {
        EXPECT_EQ(refusal->ExitStatus, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ScanCommandLine,
    testing::Values(
        TLineCase{"NothingScansTheLocalNetwork", {}, "scan"},
        TLineCase{"EveryScanOption",
                  {"--all", "--no-names", "--format", "tsv", "--interface", "eth1", "--rate", "12",
                   "10.77.0.9/25"},
                  "scan 10.77.0.0/25 all no-names format=tsv interface=eth1 rate=12"},
        TLineCase{"ValuesJoinedAndTheAddressAfterDoubleDash",
                  {"--no-names", "--format=json", "--rate=100000", "--interface=eth1", "--",
                   "10.77.0.0/24"},
                  "scan 10.77.0.0/24 no-names format=json interface=eth1 rate=100000"},
        TLineCase{"AnAddressLikeAnOptionAfterDoubleDash",
                  {"--", "--all"},
                  "refused: not an IPv4 address: --all"},
        TLineCase{"LeadingZerosAreDecimal", {"010.077.000.005/16"}, "scan 10.77.0.0/16"},
        TLineCase{"SeveralTargetsInTheirOrder",
                  {"10.78.0.9/25@eth1", "--all", "10.77.0.0", "--", "10.76.0.0/16@vlan.20"},
                  "scan 10.78.0.0/25@eth1 10.77.0.0/24 10.76.0.0/16@vlan.20 all"},
        TLineCase{"WatchOfTwoLinks",
                  {"--watch", "10.77.0.0@eth0", "10.77.0.0@eth1"},
                  "scan 10.77.0.0/24@eth0 10.77.0.0/24@eth1 watch"},
        TLineCase{"RateZeroIsUnpaced", {"--rate", "0"}, "scan"},
        TLineCase{"RateOverAWindowOfSeconds", {"--rate", "30/5s"}, "scan rate=30/5s"},
        TLineCase{"WatchWithEverySetting",
                  {"--watch", "--interval", "86400", "--syslog", "--format", "json", "10.77.0.0"},
                  "scan 10.77.0.0/24 format=json watch=json interval=86400 syslog"},
        TLineCase{"NetBox", {"--format=netbox-csv", "--all"}, "scan all format=netbox-csv"},
        TLineCase{"PhpIpam", {"--format", "phpipam-csv"}, "scan format=phpipam-csv"},
        TLineCase{"WatchInTsv", {"--watch", "--format=tsv"}, "scan format=tsv watch"},
        TLineCase{"MetricsOfAScan", {"--metrics-file", "/x/l.prom"}, "scan metrics-file=/x/l.prom"},
        TLineCase{"MetricsOfAWatch",
                  {"--watch", "--metrics-file=l.prom", "--metrics-listen=10.77.0.2:65535"},
                  "scan watch metrics-file=l.prom metrics-listen=10.77.0.2:65535"},
        TLineCase{"EventPathsOfAWatch",
                  {"--watch", "--journal", "--exec=/usr/local/bin/alert me", "--test-event",
                   "--watch-list", "devices"},
                  "scan watch journal exec=/usr/local/bin/alert me test-event watch-list=devices"},
        TLineCase{"CheckTrimsItsAddress", {"--check", " 10.77.0.5 "}, "check 10.77.0.5"},
        TLineCase{"CheckOfALeadingZero", {"--check", "10.77.0.012"}, "check 10.77.0.12"},
        TLineCase{"CheckWithEveryDhcpSourceEachRepeated",
                  {"--dhcp-leases", "a.leases", "--check", "--dhcp-config=dnsmasq.conf",
                   "--kea-socket", "/run/kea/s", "--dhcp-leases=b.csv", "--dhcp-config",
                   "dhcpd.conf", "--kea-socket", "/tmp/k", "10.77.0.5"},
                  "check 10.77.0.5 leases=a.leases leases=b.csv config=dnsmasq.conf "
                  "config=dhcpd.conf kea=/run/kea/s kea=/tmp/k"},
        TLineCase{"ScanWithDhcpSources",
                  {"--dhcp-leases", "a.leases", "--format=csv", "--kea-socket=/k", "10.77.0.0"},
                  "scan 10.77.0.0/24 format=csv leases=a.leases kea=/k"},
        TLineCase{"SuggestOneByDefault", {"--suggest", "10.77.0.0"}, "scan 10.77.0.0/24 suggest=1"},
        TLineCase{"SuggestACount",
                  {"--suggest", "5", "--dhcp-config", "d.conf", "10.77.0.0"},
                  "scan 10.77.0.0/24 suggest=5 config=d.conf"},
        TLineCase{"SuggestACountJoined",
                  {"--suggest=65534", "--no-names"},
                  "scan no-names suggest=65534"},
        TLineCase{"SuggestLast", {"10.77.0.0/16", "--suggest"}, "scan 10.77.0.0/16 suggest=1"},
        TLineCase{"HistoryOfEveryNetwork", {"--history"}, "history"},
        TLineCase{"HistoryOfOneAddress", {"10.77.0.254", "--history"}, "history 10.77.0.254"},
        TLineCase{"WakeAMac", {"--wake", "52:54:00:AB:cd:01"}, "wake 52:54:00:ab:cd:01"},
        TLineCase{"WakeAnAddressOnAnInterfaceWithAWait",
                  {"--interface", "eth1", "--wake= 10.77.0.5 ", "--wait=3600"},
                  "wake 10.77.0.5 wait=3600 interface=eth1"},
        TLineCase{"HelpEndsTheReading", {"--help", "--bogus"}, "help"},
        TLineCase{"ShortHelp", {"--check", "-h"}, "help"},
        TLineCase{"CheckOfAnIPv6Address", {"--check", "fd77:0::0:1"}, "check fd77::1"},
        TLineCase{"CheckOfALinkLocalAddressOnALink",
                  {"--check", "fe80::1", "--interface", "eth1"},
                  "check fe80::1 interface=eth1"},
        TLineCase{"CheckOfAnIPv6AddressWithAZone",
                  {"--check", "fe80::1%eth0"},
                  "refused: the zone %eth0 of fe80::1%eth0 is not taken: name the link with "
                  "--interface"},
        TLineCase{"CheckOfAnIPv6Prefix",
                  {"--check", "fd77::/64"},
                  "refused: a prefix is no address: fd77::/64"},
        TLineCase{"CheckOfAnIPv6Group",
                  {"--check", "ff02::1"},
                  "refused: ff02::1 is a multicast group, not one host's address"},
        TLineCase{"CheckOfTheUnspecifiedAddress",
                  {"--check", "::"},
                  "refused: :: is no address a host of the link holds"},
        TLineCase{"CheckOfNoIPv6Address",
                  {"--check", "fd77:::1"},
                  "refused: not an IPv6 address: fd77:::1"},
        TLineCase{"CheckOfAnIPv4AddressOnAnInterface",
                  {"--check", "10.77.0.5", "--interface", "eth1"},
                  "refused, see --help: --interface is for a scan; --check does not use it for "
                  "an IPv4 address"},
        TLineCase{"HistoryOnAnInterface",
                  {"--history", "--interface", "eth1"},
                  "refused, see --help: --interface is for a scan; --history does not use it"},
        TLineCase{"CheckOfAnIPv6AddressWithADhcpSource",
                  {"--check", "--dhcp-leases", "a.leases", "fd77::1"},
                  "refused, see --help: the DHCP sources are for the check of an IPv4 address"},
        TLineCase{"Version", {"--all", "--version", "--rate=x"}, "version"},
        TLineCase{"ShortVersion", {"-V", "-V"}, "version"},
        TLineCase{"DhcpServers", {"--dhcp-servers"}, "dhcp-servers"},
        TLineCase{"DhcpServersOnOneInterface",
                  {"--interface=eth1", "--dhcp-servers"},
                  "dhcp-servers interface=eth1"}),
    RowName);

// Several rows fix which fault is reported when there could be two. "--bogus --help" is refused
// because the unknown option comes first, and "192.168.0 --bogus" blames the option although the
// address stands before it. "--history --rate 5 --all" names --rate, the first scan option given.
// Limits are tried one step outside: 1000001 requests, a count of 65535, an interval of 86401,
// port 65536, and 0 where the range begins at 1.
INSTANTIATE_TEST_SUITE_P(
    Refused, ScanCommandLine,
    testing::Values(
        TLineCase{"UnknownOption", {"--bogus"}, "refused, see --help: unknown option '--bogus'"},
        TLineCase{"UnknownOptionWithAValue",
                  {"--bogus=1"},
                  "refused, see --help: unknown option '--bogus'"},
        TLineCase{"UnknownShortOption", {"-x=1"}, "refused, see --help: unknown option '-x=1'"},
        TLineCase{"RefusalBeforeHelp",
                  {"--bogus", "--help"},
                  "refused, see --help: unknown option '--bogus'"},
        TLineCase{
            "ValueForASwitch", {"--all=yes"}, "refused, see --help: option '--all' takes no value"},
        TLineCase{"ValueMissing",
                  {"--no-names", "--format"},
                  "refused, see --help: option '--format' needs a value"},
        TLineCase{"UnknownFormat",
                  {"--format", "xml"},
                  "refused, see --help: --format takes tsv, csv, json, netbox-csv or phpipam-csv, "
                  "not 'xml'"},
        TLineCase{"EmptyFormat",
                  {"--format="},
                  "refused, see --help: --format takes tsv, csv, json, netbox-csv or phpipam-csv, "
                  "not ''"},
        TLineCase{"EmptyInterface",
                  {"--interface="},
                  "refused, see --help: --interface needs an interface name"},
        TLineCase{"RateNotANumber",
                  {"--rate=5x"},
                  "refused, see --help: --rate takes N or N/Ws (N requests 0 to 1000000, W seconds "
                  "1 to 3600), not '5x'"},
        TLineCase{"RateNegative",
                  {"--rate", "-1"},
                  "refused, see --help: --rate takes N or N/Ws (N requests 0 to 1000000, W seconds "
                  "1 to 3600), not '-1'"},
        TLineCase{"RateAboveItsBound",
                  {"--rate", "1000001"},
                  "refused, see --help: --rate takes N or N/Ws (N requests 0 to 1000000, W seconds "
                  "1 to 3600), not '1000001'"},
        TLineCase{"RateWindowOfNoSeconds",
                  {"--rate", "30/0s"},
                  "refused, see --help: --rate takes N or N/Ws (N requests 0 to 1000000, W seconds "
                  "1 to 3600), not '30/0s'"},
        TLineCase{"RateWindowInMinutes",
                  {"--rate", "30/5m"},
                  "refused, see --help: --rate takes N or N/Ws (N requests 0 to 1000000, W seconds "
                  "1 to 3600), not '30/5m'"},
        TLineCase{"FormatTwice",
                  {"--format=csv", "--format=json"},
                  "refused, see --help: option '--format' is given more than once"},
        TLineCase{"SwitchTwice",
                  {"--all", "--no-names", "--all"},
                  "refused, see --help: option '--all' is given more than once"},
        TLineCase{"CheckTwice",
                  {"--check", "10.77.0.5", "--check"},
                  "refused, see --help: option '--check' is given more than once"},
        TLineCase{"RateTwiceSpeltTwoWays",
                  {"--watch", "--rate=5", "--rate", "5"},
                  "refused, see --help: option '--rate' is given more than once"},
        TLineCase{"CheckOfTwoAddresses",
                  {"--check", "10.77.0.1", "10.77.0.2"},
                  "refused, see --help: one ADDRESS only, not also '10.77.0.2'"},
        TLineCase{"HistoryOfTwoAddressesOneAfterDoubleDash",
                  {"--history", "10.77.0.1", "--", "--all"},
                  "refused, see --help: one ADDRESS only, not also '--all'"},
        TLineCase{"MetricsFileOfTwoNetworks",
                  {"--metrics-file", "l.prom", "10.77.0.0", "10.78.0.0"},
                  "refused, see --help: --metrics-file is for one network, not 2"},
        TLineCase{"MetricsListenOfTwoNetworks",
                  {"--watch", "--metrics-listen", "127.0.0.1:9105", "10.77.0.0", "10.78.0.0"},
                  "refused, see --help: --metrics-listen is for one network, not 2"},
        TLineCase{
            "EmptyInterfaceOfATarget", {"10.77.0.0/24@"}, "refused: not an interface name: @"},
        TLineCase{"InterfaceOfATargetTooLong",
                  {"10.77.0.0@abcdefghijklmnop"},
                  "refused: not an interface name: @abcdefghijklmnop"},
        TLineCase{"InterfaceOfATargetWithASlash",
                  {"10.77.0.0@eth0/1"},
                  "refused: not an interface name: @eth0/1"},
        TLineCase{"InterfaceBeforeThePrefix",
                  {"10.77.0.0@eth0/24"},
                  "refused: not an interface name: @eth0/24"},
        TLineCase{"TheSecondTargetRefused",
                  {"10.77.0.0", "10.78.0.0/33@eth1"},
                  "refused: the prefix length must be from /16 to /30, not /33"},
        TLineCase{"CheckWithHistory",
                  {"--check", "--history", "10.77.0.1"},
                  "refused, see --help: --check and --history do not go together"},
        TLineCase{"DhcpServersWithHistory",
                  {"--dhcp-servers", "--history"},
                  "refused, see --help: --dhcp-servers and --history do not go together"},
        TLineCase{"DhcpServersWithAScanOption",
                  {"--interface", "eth1", "--rate=5", "--dhcp-servers"},
                  "refused, see --help: --rate is for a scan; --dhcp-servers does not use it"},
        TLineCase{"DhcpServersWithAnAddress",
                  {"--dhcp-servers", "10.77.0.1"},
                  "refused, see --help: --dhcp-servers takes no ADDRESS; --interface names the "
                  "link"},
        TLineCase{
            "CheckWithoutAnAddress", {"--check"}, "refused, see --help: --check needs an ADDRESS"},
        TLineCase{"ListWithCheck",
                  {"--check", "10.77.0.5", "--all"},
                  "refused, see --help: --all is for a scan; --check does not use it"},
        TLineCase{"FormatWithHistory",
                  {"--format=csv", "--history"},
                  "refused, see --help: --format is for a scan; --history does not use it"},
        TLineCase{"TheFirstScanOptionIsNamed",
                  {"--history", "--rate", "5", "--all"},
                  "refused, see --help: --rate is for a scan; --history does not use it"},
        TLineCase{"WatchWithCheck",
                  {"--check", "10.77.0.5", "--watch"},
                  "refused, see --help: --watch is for a scan; --check does not use it"},
        TLineCase{"DhcpLeasesWithDhcpServers",
                  {"--dhcp-servers", "--dhcp-leases=a.leases"},
                  "refused, see --help: --dhcp-leases is for a scan, --suggest or --check"},
        TLineCase{"DhcpLeasesWithAWatch",
                  {"--watch", "--dhcp-leases", "a.leases", "10.77.0.0"},
                  "refused, see --help: --dhcp-leases is for a scan, --suggest or --check"},
        TLineCase{"KeaSocketWithHistoryTheFirstNamed",
                  {"--history", "--kea-socket=/k", "--dhcp-config", "c"},
                  "refused, see --help: --kea-socket is for a scan, --suggest or --check"},
        TLineCase{"SuggestNone",
                  {"--suggest=0"},
                  "refused, see --help: --suggest takes a count, 1 to 65534, not '0'"},
        TLineCase{"SuggestTooMany",
                  {"--suggest", "65535"},
                  "refused, see --help: --suggest takes a count, 1 to 65534, not '65535'"},
        TLineCase{"SuggestEmptyJoined",
                  {"--suggest="},
                  "refused, see --help: --suggest takes a count, 1 to 65534, not ''"},
        TLineCase{"SuggestTwice",
                  {"--suggest", "--suggest", "2"},
                  "refused, see --help: option '--suggest' is given more than once"},
        TLineCase{"SuggestWithCheck",
                  {"--check", "--suggest", "10.77.0.5"},
                  "refused, see --help: --suggest is for a scan; --check does not use it"},
        TLineCase{"SuggestWithAFormat",
                  {"--suggest", "--format", "json"},
                  "refused, see --help: --format does not go with --suggest, which prints its "
                  "own lines"},
        TLineCase{"SuggestWithAll",
                  {"--all", "--suggest"},
                  "refused, see --help: --all does not go with --suggest, which prints its own "
                  "lines"},
        TLineCase{"SuggestWithWatch",
                  {"--watch", "--suggest"},
                  "refused, see --help: --watch does not go with --suggest, which prints its own "
                  "lines"},
        TLineCase{"DhcpConfigEmpty",
                  {"--check", "--dhcp-config=", "10.77.0.5"},
                  "refused, see --help: --dhcp-config needs a file"},
        TLineCase{"KeaSocketEmpty",
                  {"--check", "--kea-socket", "", "10.77.0.5"},
                  "refused, see --help: --kea-socket needs a socket's path"},
        TLineCase{"IntervalWithoutWatch",
                  {"--interval", "5"},
                  "refused, see --help: --interval is for --watch"},
        TLineCase{
            "SyslogWithoutWatch", {"--syslog"}, "refused, see --help: --syslog is for --watch"},
        TLineCase{"MetricsListenWithoutWatch",
                  {"--metrics-listen", "127.0.0.1:9105"},
                  "refused, see --help: --metrics-listen is for --watch"},
        TLineCase{
            "JournalWithoutWatch", {"--journal"}, "refused, see --help: --journal is for --watch"},
        TLineCase{"ExecWithoutWatch",
                  {"--exec", "/bin/true"},
                  "refused, see --help: --exec is for --watch"},
        TLineCase{"TestEventWithoutWatch",
                  {"--test-event"},
                  "refused, see --help: --test-event is for --watch"},
        TLineCase{"WatchListWithoutWatch",
                  {"--watch-list=devices"},
                  "refused, see --help: --watch-list is for --watch"},
        TLineCase{"ExecOfNoProgram",
                  {"--watch", "--exec="},
                  "refused, see --help: --exec needs a program's path"},
        TLineCase{"MetricsFileWithHistory",
                  {"--history", "--metrics-file", "l.prom"},
                  "refused, see --help: --metrics-file is for a scan; --history does not use it"},
        TLineCase{"MetricsFileEmpty",
                  {"--metrics-file="},
                  "refused, see --help: --metrics-file needs a file name"},
        TLineCase{"MetricsListenTwice",
                  {"--watch", "--metrics-listen=127.0.0.1:1", "--metrics-listen=127.0.0.1:2"},
                  "refused, see --help: option '--metrics-listen' is given more than once"},
        TLineCase{"MetricsListenWithoutAnAddress",
                  {"--watch", "--metrics-listen", "9105"},
                  "refused, see --help: --metrics-listen takes ADDRESS:PORT (127.0.0.1:9105), "
                  "not '9105'"},
        TLineCase{"MetricsListenOnEveryAddressByName",
                  {"--watch", "--metrics-listen", "localhost:9105"},
                  "refused, see --help: --metrics-listen takes ADDRESS:PORT (127.0.0.1:9105), "
                  "not 'localhost:9105'"},
        TLineCase{"MetricsListenOnPortZero",
                  {"--watch", "--metrics-listen", "127.0.0.1:0"},
                  "refused, see --help: --metrics-listen takes ADDRESS:PORT (127.0.0.1:9105), "
                  "not '127.0.0.1:0'"},
        TLineCase{"MetricsListenPortAboveItsBound",
                  {"--watch", "--metrics-listen", "127.0.0.1:65536"},
                  "refused, see --help: --metrics-listen takes ADDRESS:PORT (127.0.0.1:9105), "
                  "not '127.0.0.1:65536'"},
        TLineCase{"IntervalZero",
                  {"--watch", "--interval", "0"},
                  "refused, see --help: --interval takes seconds, 1 to 86400, not '0'"},
        TLineCase{"IntervalAboveItsBound",
                  {"--watch", "--interval=86401"},
                  "refused, see --help: --interval takes seconds, 1 to 86400, not '86401'"},
        TLineCase{"WatchInCsv",
                  {"--watch", "--format", "csv"},
                  "refused, see --help: --watch prints tsv or json, not 'csv'"},
        TLineCase{"WatchWithTheList",
                  {"--watch", "--all"},
                  "refused, see --help: --all is for a scan's list; --watch prints events"},
        TLineCase{"OptionsBeforeTheAddress",
                  {"192.168.0", "--bogus"},
                  "refused, see --help: unknown option '--bogus'"},
        TLineCase{"NotAnAddress", {"192.168.0"}, "refused: not an IPv4 address: 192.168.0"},
        TLineCase{"EmptyAddress", {"--no-names", ""}, "refused: not an IPv4 address: "},
        TLineCase{"DashAlone", {"-"}, "refused: not an IPv4 address: -"},
        TLineCase{"PrefixTooLong",
                  {"10.77.0.1/31"},
                  "refused: the prefix length must be from /16 to /30, not /31"},
        TLineCase{"CheckOfTheNetworkAddress",
                  {"--check", "10.77.0.0"},
                  "refused: not a host address of the /24: 10.77.0.0"},
        TLineCase{"HistoryOfTheBroadcastAddress",
                  {"--history", " 10.77.0.255"},
                  "refused: not a host address of the /24: 10.77.0.255"},
        TLineCase{"CheckOfNoAddress",
                  {"--check", "1.2.3.4.5"},
                  "refused: not an IPv4 address: 1.2.3.4.5"},
        // What the window's address box takes and strict dotted decimal does not.
        TLineCase{"DoubledDot", {"10.77..0.1"}, "refused: not an IPv4 address: 10.77..0.1"},
        TLineCase{"LeadingDot", {".10.77.0.1"}, "refused: not an IPv4 address: .10.77.0.1"},
        TLineCase{"TrailingDot", {"10.77.0.1."}, "refused: not an IPv4 address: 10.77.0.1."},
        TLineCase{"BlankInside", {"10. 77.0.1"}, "refused: not an IPv4 address: 10. 77.0.1"},
        TLineCase{"PlusSign", {"+10.77.0.1"}, "refused: not an IPv4 address: +10.77.0.1"},
        TLineCase{"DollarHex", {"10.77.0.$01"}, "refused: not an IPv4 address: 10.77.0.$01"},
        TLineCase{"ZeroXHex", {"10.77.0.0x01"}, "refused: not an IPv4 address: 10.77.0.0x01"},
        TLineCase{"CheckOfADoubledDot",
                  {"--check", "10.77..0.1"},
                  "refused: not an IPv4 address: 10.77..0.1"},
        TLineCase{"HistoryOfAHexPiece",
                  {"--history", "10.77.0.x1"},
                  "refused: not an IPv4 address: 10.77.0.x1"},
        TLineCase{"WakeAGroupMac",
                  {"--wake", "01:00:5e:00:00:fb"},
                  "refused, see --help: --wake takes a device's MAC (aa:bb:cc:dd:ee:ff) or an "
                  "ADDRESS, not '01:00:5e:00:00:fb'"},
        TLineCase{"WakeANetwork",
                  {"--wake", "10.77.0.0"},
                  "refused, see --help: --wake takes a device's MAC (aa:bb:cc:dd:ee:ff) or an "
                  "ADDRESS, not '10.77.0.0'"},
        TLineCase{"WakeAndAnAddress",
                  {"--wake", "10.77.0.5", "10.77.0.6"},
                  "refused, see --help: --wake takes its MAC or ADDRESS as its value, not also "
                  "'10.77.0.6'"},
        TLineCase{"WakeWithAScanOption",
                  {"--interface=eth0", "--wake", "10.77.0.5", "--all"},
                  "refused, see --help: --all is for a scan; --wake does not use it"},
        TLineCase{"WaitWithoutWake", {"--wait", "5"}, "refused, see --help: --wait is for --wake"},
        TLineCase{"WaitWithDhcpServers",
                  {"--dhcp-servers", "--wait", "5"},
                  "refused, see --help: --wait is for --wake"},
        TLineCase{"WaitOfZero",
                  {"--wake", "10.77.0.5", "--wait", "0"},
                  "refused, see --help: --wait takes seconds, 1 to 3600, not '0'"},
        TLineCase{"WakeAndCheck",
                  {"--check", "--wake", "10.77.0.5"},
                  "refused, see --help: --check and --wake do not go together"},
        TLineCase{"WakeAndDhcpServers",
                  {"--dhcp-servers", "--wake", "10.77.0.5"},
                  "refused, see --help: --dhcp-servers and --wake do not go together"},
        TLineCase{"WakeWithADhcpSource",
                  {"--wake", "10.77.0.5", "--dhcp-leases", "a.leases"},
                  "refused, see --help: --dhcp-leases is for a scan, --suggest or --check"}),
    RowName);

// Here the printed form is checked, where the rows above see just the fields of a refusal. The
// program's name and the line end belong to RefusalText, so reasons are written without them.
TEST(ScanRefusal, PrintsTheReasonAndPointsToHelpForAnOption) {
    // Giving the reason alone leaves the help flag at its default, which must be on: the second
    // line is expected although nothing asked for it.
    EXPECT_EQ(RefusalText({"unknown option '--bogus'"}),
              "lumvex-scan: unknown option '--bogus'\n"
              "Try 'lumvex-scan --help' for more information.\n");
    // With the flag off the text ends after the reason's own line. The line end is still there.
    EXPECT_EQ(RefusalText({"not an IPv4 address: x", false}),
              "lumvex-scan: not an IPv4 address: x\n");
}

// This machine as a row has it: its local address (none: unknown) and its interfaces.
struct TCheckCase {
    // For the name generator, as in the rows of the parser's test.
    const char* Name;
    // Must be a line the parser accepts. A refusal already at parsing stops the test, since this
    // suite is about what is found out afterwards, against the machine.
    std::vector<const char*> Args;
    std::optional<std::string> Local;
    // The interface names that exist. An empty list makes any named interface unknown, which is
    // what the row with a watch on eth9 relies on.
    std::vector<std::string> Interfaces;
    // Either the refusal or the command as it stands after validation. The field behind it has a
    // default, so a row may end here; a new field without one would have to go before it or be
    // given in all rows.
    const char* Outcome;
    // The subnet each interface connects, "eth0=10.77.0.0/24": the home of each host address in
    // it (its network's own and its broadcast address are none).
    std::vector<std::string> Links = {};
};

std::optional<std::string> HomeIn(const std::vector<std::string>& links, std::uint32_t address) {
    for (const std::string& link : links) {
        const std::size_t equals = link.find('=');
        // The result of the parse is used without asking whether it succeeded, so a subnet in a
        // row must be one that ParseScanTarget takes. The address is in host byte order, like
        // those of the command.
        if (ParseScanTarget(link.substr(equals + 1)).Value().IndexOf(address))
            return link.substr(0, equals);
    }
    return std::nullopt;
}

// Kept apart from the parser's fixture because a test class has one row type, and these rows
// describe a machine as well as a line.
class ScanCommandCheck : public testing::TestWithParam<TCheckCase> {};

// Runs the two steps in their order: the line is parsed, then the command is validated against the
// row's machine. No network or real interface is involved, so the rows give the same result on any
// computer.
TEST_P(ScanCommandCheck, Gives) {
    auto parsed = Parse(GetParam().Args);
    // Points into the variant above, so what validation changes is the parsed command itself and
    // not a copy. The variant has to outlive its use.
    auto* command = std::get_if<TScanCommand>(&parsed);
    // A fatal check: the pointer is dereferenced below, so the test must end here if the line was
    // refused. The summary then shows the reason.
    ASSERT_NE(command, nullptr) << Summary(parsed);
    // The three questions validation may put to the machine, by position: the local address,
    // whether an interface of a name exists, and the home interface of an address. They capture by
    // reference, which is enough as the object is used within this test alone.
    const TScanCommandSystem system{
        [&] { return GetParam().Local; },
        [&](const std::string& name) {
            // Held by reference so that begin and end come from the same vector.
            const auto& interfaces = GetParam().Interfaces;
            // Whole names are compared, case included, so "eth1" does not match an "eth10".
            return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
        },
        [&](std::uint32_t address) { return HomeIn(GetParam().Links, address); }};
    // Empty when the command may run. The command is then complete, with the local network filled
    // in and targets without an interface of their own given the one from --interface.
    const auto refusal = ValidateScanCommand(*command, system);
    // One comparison serves both results: the refusal if there is one, otherwise the command after
    // its changes. Reading the command's summary before validation would miss the targets it adds.
    EXPECT_EQ(refusal ? Summary(*refusal) : Summary(*command), GetParam().Outcome);
    // As in the parser's test, the status is not part of the text. A refusal found at this later
    // step must end the program with the same 2.
    if (refusal) {
        EXPECT_EQ(refusal->ExitStatus, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScanCommandCheck,
    testing::Values(
        TCheckCase{"TheLocalAddressGivesTheTarget", {}, " 10.77.0.250 ", {}, "scan 10.77.0.0/24"},
        TCheckCase{"NoLocalAddress",
                   {"--all"},
                   std::nullopt,
                   {},
                   "refused: the local address is "
                   "unknown; give an address"},
        TCheckCase{
            "LocalAddressUnreadable", {}, "fe80::1", {}, "refused: not an IPv4 address: fe80::1"},
        TCheckCase{"LocalAddressInStrictDottedDecimal",
                   {},
                   "10.77.0.+250",
                   {},
                   "refused: not an IPv4 address: 10.77.0.+250"},
        TCheckCase{"AGivenAddressNeedsNoLocalOne",
                   {"10.77.0.0/24"},
                   std::nullopt,
                   {},
                   "scan 10.77.0.0/24"},
        TCheckCase{"InterfaceThatExists",
                   {"--interface=eth1", "10.77.0.0"},
                   std::nullopt,
                   {"eth0", "eth1"},
                   "scan 10.77.0.0/24@eth1 interface=eth1"},
        TCheckCase{"InterfaceThatDoesNot",
                   {"--interface", "eth9", "10.77.0.0"},
                   std::nullopt,
                   {"eth0"},
                   "refused: no IPv4 interface is called eth9"},
        TCheckCase{"DhcpServersOnAnInterfaceThatDoesNotExist",
                   {"--interface", "eth9", "--dhcp-servers"},
                   std::nullopt,
                   {"eth0"},
                   "refused: no IPv4 interface is called eth9"},
        TCheckCase{
            "DhcpServersNeedNoLocalAddress", {"--dhcp-servers"}, std::nullopt, {}, "dhcp-servers"},
        TCheckCase{"WatchToo",
                   {"--watch", "--interface", "eth9"},
                   "10.77.0.250",
                   {},
                   "refused: no IPv4 interface is called eth9"},
        TCheckCase{"TargetsWithoutOneTakeTheGivenInterface",
                   {"--interface", "eth1", "10.77.0.0", "10.78.0.0@eth0"},
                   std::nullopt,
                   {"eth0", "eth1"},
                   "scan 10.77.0.0/24@eth1 10.78.0.0/24@eth0 interface=eth1"},
        TCheckCase{"TheLocalNetworkOnTheGivenInterface",
                   {"--interface", "eth1"},
                   "10.77.0.250",
                   {"eth1"},
                   "scan 10.77.0.0/24@eth1 interface=eth1"},
        TCheckCase{"TargetsInterfaceThatDoesNot",
                   {"10.77.0.0@eth0", "10.78.0.0@eth9"},
                   std::nullopt,
                   {"eth0"},
                   "refused: no IPv4 interface is called eth9"},
        TCheckCase{"OverlapOnOneNamedInterface",
                   {"10.77.0.0/24@eth0", "10.76.0.0/24", "10.77.0.128/25@eth0"},
                   std::nullopt,
                   {"eth0"},
                   "refused: 10.77.0.0/24 and 10.77.0.128/25 overlap on eth0: each address "
                   "once per interface"},
        TCheckCase{"OverlapOnTheHomeInterface",
                   {"10.77.3.0@eth0", "10.77.0.0/16"},
                   std::nullopt,
                   {"eth0"},
                   "refused: 10.77.3.0/24 and 10.77.0.0/16 overlap on eth0: each address once "
                   "per interface",
                   {"eth0=10.77.0.0/16"}},
        TCheckCase{"OverlapOnNoInterface",
                   {"10.9.0.0/16", "10.9.9.9"},
                   std::nullopt,
                   {},
                   "refused: 10.9.0.0/16 and 10.9.9.0/24 overlap: each address once per "
                   "interface"},
        TCheckCase{"SameNetworkOnTwoLinks",
                   {"10.77.0.0@eth0", "10.77.0.0@eth1"},
                   std::nullopt,
                   {"eth0", "eth1"},
                   "scan 10.77.0.0/24@eth0 10.77.0.0/24@eth1"},
        TCheckCase{"SameNetworkOnItsHomeAndAnotherLink",
                   {"10.77.0.0", "10.77.0.5/25@eth1"},
                   std::nullopt,
                   {"eth0", "eth1"},
                   "scan 10.77.0.0/24 10.77.0.0/25@eth1",
                   {"eth0=10.77.0.0/24", "eth1=10.77.0.0/24"}},
        TCheckCase{"AdjacentNetworksOnOneInterface",
                   {"10.77.0.128/25", "10.77.0.0/25"},
                   std::nullopt,
                   {},
                   "scan 10.77.0.128/25 10.77.0.0/25",
                   {"eth0=10.77.0.0/24"}},
        TCheckCase{
            "CheckAsksNothing", {"--check", "10.77.0.5"}, std::nullopt, {}, "check 10.77.0.5"},
        TCheckCase{"HistoryAsksNothing", {"--history"}, std::nullopt, {}, "history"}),
    RowName);

} // namespace

namespace {

// --help names every place --check reads a DHCP server's knowledge from by default.
TEST(ScanUsage, NamesEveryDefaultDhcpSource) {
    // Kept in a named variable because the loop below takes the addresses of its lists.
    const TDhcpSourcePaths defaults = DefaultDhcpSources();
    // Going over pointers avoids copying the three lists. A further kind of default source would
    // have to be added here to be covered. Each path is looked for as a plain substring of the
    // help text, and one that is not found is printed, so a changed default shows which line of
    // the help to update.
    for (const auto* paths : {&defaults.LeaseFiles, &defaults.ConfigFiles, &defaults.KeaSockets})
        for (const std::string& path : *paths)
            EXPECT_NE(std::string(ScanUsage).find(path), std::string::npos) << path;
}

} // namespace
