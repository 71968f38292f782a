// Runs inside a lab as root: the network changes between two runs of one process.
#include "tests/LabEnv.h"
#include "tests/scan/ScanFixture.h"

#include <cstdlib>

namespace {

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

class LabNetworkChange : public ScanFixture {
protected:
    // A whole run of the /24 through the system's services, each a session of its own.
    void Run(const std::string& prefix) {
        TScanOptions options;
        options.OpenService = SystemArpServiceOpener();
        options.Names = false;
        ASSERT_TRUE(Start(std::move(options), (prefix + "0/24").c_str()));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Session->ProbeRunOver(); }, 20000));
    }
    // Every host shows its truth: in use for the given numbers, free for all others.
    void ExpectInUseExactly(const std::set<int>& inUse) {
        for (int n = 1; n <= HostCount; ++n) {
            const THostOutcome& host = Session->Hosts()[n - 1];
            EXPECT_TRUE(host.Known()) << n;
            EXPECT_EQ(host.InUse(), inUse.contains(n)) << n;
        }
    }
};

// Moved to another /24 (a new DHCP lease, a dock): the next search shows the new network,
// with the machine's new address in use, and not the old network's picture.
TEST_F(LabNetworkChange, NextRunSeesTheScannersNewNetwork) {
    ASSERT_FALSE(Env("LAB_NS_PREFIX").empty()) << "runs inside the lab only";
    const std::string iface = Env("LAB_SCANNER_IFACE");
    Run(Env("LAB_PREFIX"));
    ExpectInUseExactly(LabHosts());

    // Host 1 also joins the new network, so it has a host that answers.
    ASSERT_TRUE(
        Shell("ip netns exec " + Env("LAB_NS_PREFIX") + "h1 ip addr add 10.78.0.1/24 dev eth0"));
    ASSERT_TRUE(Shell("ip addr del " + Env("LAB_SCANNER_IP") + "/24 dev " + iface));
    ASSERT_TRUE(Shell("ip addr add 10.78.0.250/24 dev " + iface));
    Run("10.78.0.");
    ExpectInUseExactly({1, 250});
    EXPECT_EQ(Session->Hosts()[0].Probe.Mac, (TMacAddress{0x02, 0x6c, 0x76, 0, 0, 1}));
}

} // namespace
