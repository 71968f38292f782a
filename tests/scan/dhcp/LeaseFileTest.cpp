// The lease files of dnsmasq, ISC dhcpd and Kea read into leases: which bindings are leases,
// and that damaged or cut text is refused and never crashes.
#include "scan/dhcp/LeaseFile.h"

#include "DhcpSamples.h"
#include "scan/dhcp/DhcpText.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Text is the whole content of a lease file and Outcome the exact string it must give. An empty
// Outcome stands for a file that is accepted but holds no lease, which is not the same as a
// refusal: that one starts with "error: ".
struct TLeaseCase {
    const char* Name;
    std::string Text;
    const char* Outcome; // the summary, or "error: " and the reason
};

// Folds success and failure into one string, so that a single table can hold both kinds of row and
// a mismatch prints the whole summary or the reason.
std::string Outcome(std::string_view text) {
    const auto leases = ParseLeaseFile(text);
    return leases ? LeaseSummary(*leases) : "error: " + leases.Reason();
}

class LeaseFile : public testing::TestWithParam<TLeaseCase> {};

TEST_P(LeaseFile, ReadsTo) {
    EXPECT_EQ(Outcome(GetParam().Text), GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LeaseFile,
    testing::Values(
        TLeaseCase{"DnsmasqLeasesAndNotItsDhcpv6Part", DnsmasqSample,
                   "10.77.0.105 02:6c:76:00:00:05 host5 until 1799046600\n"
                   "10.77.0.106 02:6c:76:00:00:06 - until never\n"},
        TLeaseCase{"DnsmasqEmptyHasNoLease", "", ""},
        TLeaseCase{"DnsmasqNonEthernetHardwareHasNoMac",
                   "1799046600 06-00:11:22:33:44:55 10.77.0.9 tr *\n",
                   "10.77.0.9 - tr until 1799046600\n"},
        TLeaseCase{"DnsmasqLineWithoutAddress", "1799046600 02:6c:76:00:00:05\n",
                   "error: not a lease at line 1"},
        TLeaseCase{"DnsmasqBadAddressOnSecondLine",
                   "1799046600 02:6c:76:00:00:05 10.77.0.5 a *\n1799046600 02:6c:76:00:00:06 "
                   "10.77.0.256 b *\n",
                   "error: not a lease at line 2"},
        TLeaseCase{"IscLastDeclarationWinsAndOnlyActiveIsALease", IscSample,
                   "10.77.0.105 02:6c:76:00:00:05 host\"5 until 1799046600\n"
                   "10.77.0.107 02:6c:76:00:00:07 - until never\n"},
        TLeaseCase{"IscEpochTimes",
                   "# dhcpd\nlease 10.0.0.9 {\n  ends epoch 1799046600; # Mon Jan 04\n  binding "
                   "state active;\n}\n",
                   "10.0.0.9 - - until 1799046600\n"},
        TLeaseCase{"IscExpiredAndAbandonedAreNoLeases",
                   "# dhcpd\nlease 10.0.0.1 { binding state expired; }\nlease 10.0.0.2 { "
                   "binding state abandoned; }\nlease 10.0.0.3 { binding state backup; }\n",
                   ""},
        TLeaseCase{"IscCutInsideALease",
                   "# dhcpd\nlease 10.0.0.9 {\n  ends epoch 1799046600;\n  binding state",
                   "error: a statement cut off by the end of the file at line 4"},
        TLeaseCase{"IscCutInsideAString", "# dhcpd\nlease 10.0.0.9 {\n  client-hostname \"ab",
                   "error: a string without its closing quote at line 3"},
        TLeaseCase{"IscLeaseWithoutItsEnd", "# dhcpd\nlease 10.0.0.9 {\n  ends never;\n",
                   "error: a lease without its '}' at line 4"},
        TLeaseCase{"IscBadTime", "# dhcpd\nlease 10.0.0.9 {\n  ends 1 2027/02/30 07:00:00;\n}\n",
                   "error: a lease's end is not a time at line 3"},
        TLeaseCase{"IscStrayBrace", "# dhcpd\n}\n", "error: a '}' without its block at line 2"},
        TLeaseCase{"KeaLastRowWinsAndOnlyStateZero", KeaSample,
                   "10.77.0.105 02:6c:76:00:00:05 host5 until 1799046600\n"
                   "10.77.0.107 02:6c:76:00:00:07 a,b until never\n"},
        TLeaseCase{"KeaDeletedRowHasNoLifetime",
                   "address,hwaddr,client_id,valid_lifetime,expire,subnet_id,fqdn_fwd,fqdn_rev,"
                   "hostname,state,user_context,pool_id\n10.0.0.5,,,600,1799046600,1,0,0,,0,,0\n"
                   "10.0.0.5,,,0,1799046000,1,0,0,,0,,0\n",
                   ""},
        TLeaseCase{"KeaRowCutShort",
                   "address,hwaddr,client_id,valid_lifetime,expire,subnet_id,fqdn_fwd,fqdn_rev,"
                   "hostname,state,user_context\n10.0.0.5,02:6c:76:00:00:05,,600\n",
                   "error: not a lease at line 2"},
        TLeaseCase{"KeaHeaderWithoutState", "address,hwaddr,valid_lifetime,expire,hostname\n",
                   "error: the header of Kea's lease file lacks a column"},
        TLeaseCase{"NoServersFile", "<html>\n",
                   "error: not a lease file of dnsmasq, ISC dhcpd or Kea"}),
    RowName);

// Format is empty for text that must be recognised as none of the three servers' files.
struct TFormatCase {
    const char* Name;
    std::string Text;
    std::optional<TLeaseFormat> Format;
};

class LeaseFormat : public testing::TestWithParam<TFormatCase> {};

TEST_P(LeaseFormat, IsRecognised) {
    EXPECT_EQ(RecogniseLeaseFormat(GetParam().Text), GetParam().Format);
}

// Blank lines at the top do not hide the format, and a lone duid line is enough for dnsmasq. The
// literal in Binary is split after \x7f because the E that follows is a hexadecimal digit and
// would be read as part of the escape; its length of 6 is 1 + 3 + 2 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeaseFormat,
    testing::Values(
        TFormatCase{"Dnsmasq", DnsmasqSample, TLeaseFormat::Dnsmasq},
        TFormatCase{"DnsmasqAfterBlankLines", "\n\n0 x 10.0.0.1 * *\n", TLeaseFormat::Dnsmasq},
        TFormatCase{"DnsmasqWithDhcpv6LeasesOnly",
                    "duid 00:01:00:01:2d:00:00:00:02:6c:76:00:00:fd\n", TLeaseFormat::Dnsmasq},
        TFormatCase{"Isc", IscSample, TLeaseFormat::IscDhcpd},
        TFormatCase{"IscWithoutComment", "lease 10.0.0.1 {\n}\n", TLeaseFormat::IscDhcpd},
        TFormatCase{"Kea", KeaSample, TLeaseFormat::KeaCsv},
        TFormatCase{"Binary",
                    std::string("\x7f"
                                "ELF\x02\x01",
                                6),
                    std::nullopt}),
    RowName);

// Every prefix of a server's file, and copies with bytes overwritten, read to an answer: a
// failure or leases, never a crash or a hang (the sanitizer build checks the reads).
TEST(LeaseFileDamage, EveryCutAndOverwrittenCopyIsReadToAnAnswer) {
    // A fixed seed makes the damaged copies the same on every run, so a failure can be repeated.
    std::mt19937 random(28);
    for (const std::string sample : {DnsmasqSample, IscSample, KeaSample}) {
        std::size_t refused = 0;
        // The bound is inclusive: the empty text and the undamaged sample are read as well as the
        // cuts between them.
        for (std::size_t length = 0; length <= sample.size(); ++length)
            refused += !ParseLeaseFile(std::string_view(sample).substr(0, length)).Ok();
        // Guards against a parser that accepts anything: at least one cut of each sample has to be
        // refused. The first 20 characters printed tell which sample failed.
        EXPECT_GT(refused, 0u) << sample.substr(0, 20);
        for (int copy = 0; copy < 2000; ++copy) {
            // Each copy starts again from the intact sample, so damage does not add up over the
            // 2000 rounds. The three positions may coincide, so fewer than three bytes can differ.
            std::string damaged = sample;
            for (int hit = 0; hit < 3; ++hit)
                damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
            // Three hits can make a binding of a line that was none, not more.
            const auto leases = ParseLeaseFile(damaged);
            // A refused copy counts as 0 leases. Each intact sample gives 2 leases, as the table
            // above shows, and three hits may add one each, hence 2 + 3 = 5.
            EXPECT_LE(leases ? leases->size() : 0u, 5u);
        }
    }
}

// The first octet lands in the highest byte: 10, 77, 0 and 255 are 0A, 4D, 00 and FF. The refused
// texts cover a missing, an empty and a too large octet, a trailing dot or space, a fourth digit
// and a sign.
TEST(DottedQuad, TakesFourOctetsOnly) {
    EXPECT_EQ(ParseDottedQuad("10.77.0.255"), 0x0A4D00FFu);
    for (const char* bad : {"", "10.77.0", "10.77.0.256", "10.77.0.1.", "10..0.1", "10.77.0.1 ",
                            "1000.0.0.1", "-1.0.0.1"})
        EXPECT_EQ(ParseDottedQuad(bad), std::nullopt) << bad;
}

} // namespace
