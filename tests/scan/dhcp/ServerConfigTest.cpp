// The configurations of dnsmasq and ISC dhcpd read into pools and reservations, the files they
// include followed within bounds.
#include "scan/dhcp/ServerConfig.h"

#include "DhcpSamples.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Gives a refused configuration the prefix "error: ", so that the tables compare pools,
// reservations and failures as one string.
std::string Summary(const TResult<TDhcpConfig>& config) {
    return config ? ConfigSummary(*config) : "error: " + config.Reason();
}

// Files of a test: a name to its text; a folder lists the names below it.
TConfigFiles FilesOf(std::map<std::string, std::string> files) {
    // Both functions capture the map by value, since the parameter is gone once FilesOf returns
    // while the parser calls them later.
    return {[files](const std::string& path) -> TResult<std::string> {
                const auto found = files.find(path);
                // Paths are matched exactly as the parser asks for them. The message starts with
                // the path, which is how MissingInclude comes to expect "error: gone: No such file
                // or directory".
                if (found == files.end())
                    return Error(path + ": No such file or directory");
                return found->second;
            },
            [files](const std::string& folder) -> TResult<std::vector<std::string>> {
                std::vector<std::string> names;
                // The folder and its slash are cut off, so "dir/a.conf" in "dir" is listed as
                // "a.conf". The names come out sorted because std::map is, whatever order a test
                // row writes them in.
                for (const auto& [path, text] : files)
                    if (path.starts_with(folder + "/"))
                        names.push_back(path.substr(folder.size() + 1));
                // The map knows no empty folders, so a folder without a file in it is reported as
                // missing.
                if (names.empty())
                    return Error(folder + ": No such file or directory");
                return names;
            }};
}

// Files is the whole file system the parser sees for this row: a path that is not a key fails to
// open. Outcome lists the pools before the reservations, or holds "error: " and the reason.
struct TConfigCase {
    const char* Name;
    std::map<std::string, std::string> Files; // "main" is read
    const char* Outcome;
};

class ServerConfig : public testing::TestWithParam<TConfigCase> {};

TEST_P(ServerConfig, ReadsTo) {
    EXPECT_EQ(Summary(ParseServerConfig("main", FilesOf(GetParam().Files))), GetParam().Outcome);
}

// Ranges marked static or proxy and those of IPv6 give no pool, and hosts with ignore or without
// an IPv4 address give no reservation. A hardware address with wildcards is shown as "-", but its
// reservation stays. In a conf-dir, names that start with a dot or end in ~ are skipped along with
// the listed endings, while "*.conf" turns the list into the only endings read. IncludesTooDeep
// counts main as depth 0, so file 8 is the last one allowed and file 9 is refused. In
// IncludeLoopReadsEachFileOnce "./main" has to be known as "main", or the loop would go on.
INSTANTIATE_TEST_SUITE_P(
    Dnsmasq, ServerConfig,
    testing::Values(
        TConfigCase{"RangesOfIPv4ThatHandOut",
                    {{"main", "# lab\ninterface=eth0\ndhcp-range=10.77.0.100,10.77.0.150,12h\n"
                              "dhcp-range=set:red,10.77.1.10,10.77.1.20,255.255.255.0,1h\n"
                              "dhcp-range=tag:x,10.77.2.1,static\n"
                              "dhcp-range=10.77.3.1,10.77.3.9,proxy\n"
                              "dhcp-range=::100,::1ff,constructor:eth0\n"}},
                    "pool 10.77.0.100-10.77.0.150\npool 10.77.1.10-10.77.1.20\n"},
        TConfigCase{"HostsWithAnAddress",
                    {{"main", "dhcp-host=02:6c:76:00:00:09,10.77.0.9,printer,infinite\n"
                              "dhcp-host=laptop,10.77.0.10 # by name\n"
                              "dhcp-host=02:6c:76:00:00:0b,id:*,set:a,10.77.0.11,45m\n"
                              "dhcp-host=02:6c:76:00:00:0c,ignore,10.77.0.12\n"
                              "dhcp-host=02:6c:76:00:00:0d,noaddress\n"
                              "dhcp-host=02:6c:*:*:*:*,[::5],10.77.0.14\n"}},
                    "host 10.77.0.9 02:6c:76:00:00:09 printer\nhost 10.77.0.10 - laptop\n"
                    "host 10.77.0.11 02:6c:76:00:00:0b -\nhost 10.77.0.14 - -\n"},
        TConfigCase{"ConfFileConfDirAndHostsFile",
                    {{"main", "conf-file=more\nconf-dir=dir,.bak\ndhcp-hostsfile=hosts\n"},
                     {"more", "dhcp-range=10.0.0.1,10.0.0.9\n"},
                     {"dir/b.conf", "dhcp-range=10.0.2.1,10.0.2.9\n"},
                     {"dir/a.conf", "dhcp-range=10.0.1.1,10.0.1.9\n"},
                     {"dir/c.bak", "dhcp-range=10.0.3.1,10.0.3.9\n"},
                     {"dir/.hidden", "dhcp-range=10.0.4.1,10.0.4.9\n"},
                     {"dir/d.conf~", "dhcp-range=10.0.5.1,10.0.5.9\n"},
                     {"hosts", "02:6c:76:00:00:09,10.0.0.5,cam\n"}},
                    "pool 10.0.0.1-10.0.0.9\npool 10.0.1.1-10.0.1.9\npool 10.0.2.1-10.0.2.9\n"
                    "host 10.0.0.5 02:6c:76:00:00:09 cam\n"},
        TConfigCase{"ConfDirOnlyTheNamedEndings",
                    {{"main", "conf-dir=dir,*.conf\n"},
                     {"dir/a.conf", "dhcp-range=10.0.1.1,10.0.1.9\n"},
                     {"dir/b.txt", "dhcp-range=10.0.2.1,10.0.2.9\n"}},
                    "pool 10.0.1.1-10.0.1.9\n"},
        TConfigCase{
            "IncludeLoopReadsEachFileOnce",
            {{"main", "conf-file=a\n"}, {"a", "dhcp-range=10.0.0.1,10.0.0.9\nconf-file=./main\n"}},
            "pool 10.0.0.1-10.0.0.9\n"},
        TConfigCase{"IncludesTooDeep",
                    {{"main", "conf-file=1\n"},
                     {"1", "conf-file=2\n"},
                     {"2", "conf-file=3\n"},
                     {"3", "conf-file=4\n"},
                     {"4", "conf-file=5\n"},
                     {"5", "conf-file=6\n"},
                     {"6", "conf-file=7\n"},
                     {"7", "conf-file=8\n"},
                     {"8", "conf-file=9\n"},
                     {"9", "dhcp-range=10.0.0.1,10.0.0.9\n"}},
                    "error: 9: included more than 8 files deep"},
        TConfigCase{"MissingInclude",
                    {{"main", "conf-file=gone\n"}},
                    "error: gone: No such file or directory"},
        TConfigCase{"RangeWithoutEnd",
                    {{"main", "\ndhcp-range=10.0.0.1,12h\n"}},
                    "error: main line 2: dhcp-range without its end address"},
        TConfigCase{"RangeBackwards",
                    {{"main", "dhcp-range=10.0.0.9,10.0.0.1\n"}},
                    "error: main line 1: dhcp-range ends before it starts"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Isc, ServerConfig,
    testing::Values(
        TConfigCase{"RangesInSubnetsPoolsAndSharedNetworks",
                    {{"main", "# dhcpd.conf\noption domain-name \"lab\";\n"
                              "subnet 10.77.0.0 netmask 255.255.255.0 {\n"
                              "  range 10.77.0.100 10.77.0.150;\n"
                              "  pool { failover peer \"x\"; range dynamic-bootp 10.77.0.200; }\n"
                              "}\nshared-network s {\n  subnet 10.77.1.0 netmask 255.255.255.0 {"
                              " range 10.77.1.1 10.77.1.9; }\n}\n"}},
                    "pool 10.77.0.100-10.77.0.150\npool 10.77.0.200-10.77.0.200\n"
                    "pool 10.77.1.1-10.77.1.9\n"},
        TConfigCase{"HostsWithFixedAddresses",
                    {{"main", "host printer {\n  hardware ethernet 02:6c:76:00:00:09;\n"
                              "  fixed-address 10.77.0.9, 10.77.1.9, printer.lab;\n}\n"
                              "group { host cam { fixed-address 10.77.0.8; option host-name "
                              "\"camera\"; } }\nhost dynamic-only { hardware ethernet "
                              "02:6c:76:00:00:07; }\n"}},
                    "host 10.77.0.9 02:6c:76:00:00:09 printer\n"
                    "host 10.77.1.9 02:6c:76:00:00:09 printer\nhost 10.77.0.8 - camera\n"},
        TConfigCase{"IncludeFollowed",
                    {{"main", "include \"hosts.conf\";\nsubnet 10.0.0.0 netmask 255.0.0.0 {}\n"},
                     {"hosts.conf", "host a { fixed-address 10.0.0.5; }\n"}},
                    "host 10.0.0.5 - a\n"},
        TConfigCase{"CutInsideASubnet",
                    {{"main", "subnet 10.0.0.0 netmask 255.0.0.0 {\n  range 10.0.0.1 10.0.0.9;\n"}},
                    "error: main: a block without its '}' at the end of the file"},
        TConfigCase{"RangeOfNames",
                    {{"main", "range a b;\n"}},
                    "error: main: a range that is not one of IPv4 addresses"},
        TConfigCase{"DeepBlocks",
                    {{"main", std::string(100, '{') + std::string(100, '}') + "\n"}},
                    "error: main: blocks nested too deep at line 1"}),
    RowName);

} // namespace

namespace {

// Every prefix of a configuration, and copies with bytes overwritten, read to an answer: a
// failure or pools and reservations, never a crash or a hang.
TEST(ServerConfigDamage, EveryCutAndOverwrittenCopyIsReadToAnAnswer) {
    // Holds nested blocks and a string with an escaped quote, so that cuts also fall inside a
    // block, inside the string and between the backslash and its quote.
    const std::string isc = "subnet 10.77.0.0 netmask 255.255.255.0 {\n  range 10.77.0.100 "
                            "10.77.0.150;\n  pool { range 10.77.0.200; }\n}\nhost printer {\n  "
                            "hardware ethernet 02:6c:76:00:00:09;\n  fixed-address 10.77.0.9;\n"
                            "  option host-name \"a\\\"b\";\n}\n";
    // The last line includes the file itself, so reading the intact text also passes through the
    // check that stops include loops. A hit in that name asks for a file that FilesOf does not
    // have.
    const std::string dnsmasq = "dhcp-range=set:a,10.77.0.100,10.77.0.150,12h\n"
                                "dhcp-host=02:6c:76:00:00:09,10.77.0.9,printer\nconf-file=main\n";
    // The fixed seed repeats the same damage on every run; the second sample goes on with the same
    // sequence of numbers.
    std::mt19937 random(28);
    for (const std::string& sample : {isc, dnsmasq}) {
        std::size_t refused = 0;
        // Runs from the empty text up to and including the whole sample. Each cut is served as
        // "main", the only file there is.
        for (std::size_t length = 0; length <= sample.size(); ++length)
            refused += !ParseServerConfig("main", FilesOf({{"main", sample.substr(0, length)}}));
        // Without one refusal the loop above would also pass for a parser that ignores errors.
        EXPECT_GT(refused, 0u) << sample.substr(0, 20);
        for (int copy = 0; copy < 2000; ++copy) {
            // Damage is applied to a fresh copy, so at most three bytes differ from the sample.
            std::string damaged = sample;
            for (int hit = 0; hit < 3; ++hit)
                damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
            const auto config = ParseServerConfig("main", FilesOf({{"main", damaged}}));
            // A refused copy counts as 0. The intact ISC text gives 2 pools and 1 reservation and
            // the dnsmasq text 1 of each, so the larger total is 3, and one more entry for each of
            // the three hits makes 6.
            EXPECT_LE(config ? config->Pools.size() + config->Reservations.size() : 0u, 6u);
        }
    }
}

} // namespace
