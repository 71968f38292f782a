// Runs inside a lab with --dhclient hosts: real runs that listen to DHCP on the scanner's link
// through the probe helper named by LUMVEX_PROBE_HELPER_PATH.
#include "platform/net/ProbeHelperDhcp.h"
#include "tests/LabEnv.h"
#include "tests/scan/ScanFixture.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace {

class LabDhcpWire : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        ASSERT_FALSE(Env("LAB_DHCLIENTS").empty()) << "run with tools/lab/lab run --dhclient";
        std::istringstream lines(Env("LAB_DHCLIENTS"));
        for (std::string line; std::getline(lines, line);)
            Clients[std::stoi(line.substr(0, line.find('=')))] = line.substr(line.find('=') + 1);
    }

    // One whole run of the lab's /24 that listens to DHCP.
    testing::AssertionResult Run() {
        TScanOptions options;
        options.OpenService = SystemArpServiceOpener();
        options.ListenDhcp = [helper = Env("LUMVEX_PROBE_HELPER_PATH")](
                                 const std::string& name) -> TResult<TDhcpLinkStart> {
            return TDhcpLinkStart(
                [helper, name](int stop) { return OpenProbeHelperDhcpLink(helper, name, stop); });
        };
        const auto started = Start(std::move(options), (Env("LAB_PREFIX") + "0/24").c_str());
        if (!started)
            return testing::AssertionFailure() << started.Reason();
        return Reaches(TViewCall::Finished);
    }

    bool EveryClientLeased() const {
        for (const auto& [n, name] : Clients)
            if (Session->Hosts()[n - 1].Dhcp.State == TDhcpState::None)
                return false;
        return true;
    }

    std::map<int, std::string> Clients; // host number to the name it sends
};

// dhclient asks again every second; a run that heard no REQUEST is run again, a bounded
// number of times.
TEST_F(LabDhcpWire, ARequestHeardMarksItsAddressLeasedToItsClient) {
    for (int run = 0; run < 8 && !HasFailure(); ++run) {
        ASSERT_TRUE(Run());
        if (EveryClientLeased())
            break;
    }
    const auto& hosts = Session->Hosts();
    for (const auto& [n, name] : Clients) {
        const TDhcpAddressState& state = hosts[n - 1].Dhcp;
        ASSERT_EQ(state.State, TDhcpState::Leased) << "host " << n;
        EXPECT_EQ(state.Source, "wire");
        EXPECT_EQ(state.Name, name);
        ASSERT_TRUE(state.Mac);
        char last[3];
        std::snprintf(last, sizeof last, "%02x", n);
        EXPECT_EQ(MacText(*state.Mac), Env("LAB_MAC_PREFIX") + last);
        EXPECT_TRUE(hosts[n - 1].InUse());
    }
    // Nothing heard says anything of the other addresses.
    for (std::size_t i = 0; i < hosts.size(); ++i)
        if (!Clients.contains(static_cast<int>(i) + 1)) {
            EXPECT_EQ(hosts[i].Dhcp.State, TDhcpState::None) << AddressAt(i);
        }
}

} // namespace
