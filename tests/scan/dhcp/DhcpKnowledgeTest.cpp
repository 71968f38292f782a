// What the DHCP sources say of an address, merged: the most specific state, a lease only until
// it expires; and every source read, a failed one a warning and no knowledge.
#include "scan/dhcp/DhcpSources.h"

#include "DhcpSamples.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr std::uint32_t Lab(int host) {
    return 0x0A4D0000u | static_cast<std::uint32_t>(host);
}

// A pool 100-150 (dnsmasq), a reservation of 120 inside it, leases of 110 and 120 (dhcpd) and a
// second lease of 110 that lasts longer (Kea).
TDhcpKnowledge Sample() {
    TDhcpKnowledge knowledge;
    knowledge.AddConfig("dnsmasq.conf",
                        {.Pools = {{Lab(100), Lab(150)}},
                         .Reservations = {{Lab(120), ParseMac("02:6c:76:00:00:78"), "printer"}}});
    // The lease of 120 has another MAC and name than its reservation, so the expected text shows
    // which of the two answered. The two leases of 110 differ only in source and expiry.
    knowledge.AddLeases("dhcpd.leases", {{Lab(110), ParseMac("02:6c:76:00:00:6e"), "a", 1000},
                                         {Lab(120), ParseMac("02:6c:76:00:00:01"), "b", 1000}});
    knowledge.AddLeases("kea-leases4.csv", {{Lab(110), ParseMac("02:6c:76:00:00:6e"), "a", 2000},
                                            {Lab(160), std::nullopt, "", std::nullopt}});
    return knowledge;
}

struct TStateCase {
    const char* Name;
    int Host;
    TDhcpTime Now;
    const char* Outcome; // "STATE SOURCE MAC NAME EXPIRES|POOL"
};

// Fields a state lacks become "-", so the columns stay in place; a lease adds its expiry and a
// pool its range by last octets, while a reservation ends at the name.
std::string Summary(const TDhcpAddressState& state) {
    if (state.State == TDhcpState::None)
        return "none";
    std::string text = std::string(DhcpStateText(state.State)) + " " + state.Source + " " +
                       (state.Mac ? MacText(*state.Mac) : "-") + " " +
                       (state.Name.empty() ? "-" : state.Name);
    if (state.State == TDhcpState::Leased)
        text += " " + (state.Expires ? std::to_string(*state.Expires) : "never");
    if (state.State == TDhcpState::Pool)
        text += " " + std::to_string(state.Pool.First & 0xFF) + "-" +
                std::to_string(state.Pool.Last & 0xFF);
    return text;
}

class DhcpKnowledge : public testing::TestWithParam<TStateCase> {};

TEST_P(DhcpKnowledge, StateOf) {
    EXPECT_EQ(Summary(Sample().StateOf(Lab(GetParam().Host), GetParam().Now)), GetParam().Outcome);
}

// Host 110 walks past the expiries 1000 and 2000: at 500 both leases run and the later end wins,
// at 1500 only Kea's is left, and at 2000 that one is over too, as a lease no longer counts in the
// second it expires. Hosts 150 and 151 mark the pool's end from both sides.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DhcpKnowledge,
    testing::Values(
        TStateCase{"ReservationBeforeLeaseAndPool", 120, 500,
                   "reserved dnsmasq.conf 02:6c:76:00:00:78 printer"},
        TStateCase{"TheLeaseThatLastsLongest", 110, 500,
                   "leased kea-leases4.csv 02:6c:76:00:00:6e a 2000"},
        TStateCase{"OneLeaseExpiredTheOtherNot", 110, 1500,
                   "leased kea-leases4.csv 02:6c:76:00:00:6e a 2000"},
        TStateCase{"EveryLeaseExpiredLeavesThePool", 110, 2000, "pool dnsmasq.conf - - 100-150"},
        TStateCase{"PoolsEndsIncluded", 150, 500, "pool dnsmasq.conf - - 100-150"},
        TStateCase{"LeaseThatNeverExpires", 160, 1'000'000'000, "leased kea-leases4.csv - - never"},
        TStateCase{"NothingKnown", 151, 500, "none"}),
    RowName);

class DhcpSources : public ScratchDir {};

TEST_F(DhcpSources, EveryKindOfFileGivenIsRead) {
    const std::string dnsmasq = WriteFile("dnsmasq.leases", DnsmasqSample);
    const std::string isc = WriteFile("dhcpd.leases", IscSample);
    const std::string kea = WriteFile("kea.csv", KeaSample);
    const std::string conf = WriteFile("dnsmasq.conf", "dhcp-range=10.77.0.200,10.77.0.210\n"
                                                       "dhcp-host=02:6c:76:00:00:09,10.77.0.9\n");
    const std::string dhcpd = WriteFile("dhcpd.conf", "host h { fixed-address 10.77.0.8; }\n");
    // The three lists are lease files, configuration files and Kea sockets; the second argument
    // holds the default paths, none here.
    const auto reading = ReadDhcpSources({{dnsmasq, isc, kea}, {conf, dhcpd}, {}}, {});
    EXPECT_TRUE(reading.Warnings.empty());
    const auto& known = reading.Knowledge;
    // The dnsmasq sample gives 106 without an expiry, while the other two files end with it freed
    // or released, so it still holds at SampleEnd.
    EXPECT_EQ(known.StateOf(Lab(106), SampleEnd).Source, dnsmasq);
    EXPECT_EQ(known.StateOf(Lab(107), SampleEnd).Source, isc);
    // The leases of 105 end at SampleEnd, so one second earlier is the last moment they count.
    EXPECT_EQ(known.StateOf(Lab(105), SampleEnd - 1).State, TDhcpState::Leased);
    EXPECT_EQ(known.StateOf(Lab(205), 0).Source, conf);
    EXPECT_EQ(known.StateOf(Lab(9), 0).State, TDhcpState::Reserved);
    EXPECT_EQ(known.StateOf(Lab(8), 0).Source, dhcpd);
}

struct TFailedSource {
    const char* Name;
    const char* Warning; // after the scratch folder's path
};

// Takes WithParamInterface instead of TestWithParam because ScratchDir already brings the
// testing::Test base, and a second one would make the fixture ambiguous.
class DhcpSourceFails : public ScratchDir, public testing::WithParamInterface<TFailedSource> {};

// Each given source that cannot be read is one warning, and what it would say is unknown; the
// same paths as defaults say nothing.
TEST_P(DhcpSourceFails, GivenWarnsAndDefaultIsSilentWhenAbsent) {
    WriteFile("cut", std::string(IscSample).substr(0, 400));
    WriteFile("good.leases", DnsmasqSample);
    // Opening a FIFO for reading normally waits for a writer, and there is none, so a reader that
    // did not check the file type first would hang here.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(PathOf("folder"));
    const std::string name = GetParam().Name;
    // The good file comes second, so its leases below show that a failed source does not stop the
    // one after it.
    const TDhcpSourcePaths paths{{PathOf(name), PathOf("good.leases")}, {}, {}};
    const auto given = ReadDhcpSources(paths, {});
    ASSERT_EQ(given.Warnings.size(), 1u);
    EXPECT_EQ(given.Warnings[0], "no DHCP leases known: " + Dir + GetParam().Warning);
    EXPECT_EQ(given.Knowledge.StateOf(Lab(105), 0).State, TDhcpState::Leased);
    EXPECT_EQ(given.Knowledge.StateOf(Lab(106), 0).Source, PathOf("good.leases"));
    const auto byDefault = ReadDhcpSources({}, paths);
    // Among the defaults only a file that is not there stays silent; the cut file, the FIFO and
    // the folder still give one warning.
    EXPECT_EQ(byDefault.Warnings.size(), name == "missing" ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DhcpSourceFails,
    testing::Values(TFailedSource{"missing", "/missing: No such file or directory"},
                    TFailedSource{"cut", "/cut: a statement cut off by the end of the file at "
                                         "line 13"},
                    TFailedSource{"fifo", "/fifo: not a regular file"},
                    TFailedSource{"folder", "/folder: not a regular file"}),
    RowName);

TEST_F(DhcpSources, DefaultAlsoGivenIsReadOnce) {
    const std::string file = WriteFile("gone.leases", "");
    std::filesystem::remove(file);
    const auto reading = ReadDhcpSources({{file}, {}, {}}, {{file}, {}, {}});
    EXPECT_EQ(reading.Warnings.size(), 1u);
}

TEST_F(DhcpSources, KeaSocketGivenThatNobodyServesWarns) {
    // Nothing creates this path, so the reason is the system's text for a missing file, behind a
    // prefix that names the socket instead of leases.
    const auto reading = ReadDhcpSources({{}, {}, {PathOf("kea4-ctrl-socket")}}, {});
    ASSERT_EQ(reading.Warnings.size(), 1u);
    EXPECT_EQ(reading.Warnings[0], "no DHCP Kea socket known: " + PathOf("kea4-ctrl-socket") +
                                       ": No such file or directory");
}

} // namespace
