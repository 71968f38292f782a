// Runs inside a lab: a real probe run, then the name pass against the lab's DNS.
#include "scan/FindHostNameThread.h"
#include "tests/LabEnv.h"
#include "tests/scan/ScanFixture.h"

#include <arpa/inet.h>

namespace {

class LabScan : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        ScanPrefix = Env("LAB_PREFIX");
        ASSERT_FALSE(ScanPrefix.empty()) << "runs inside the lab only";
        ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
        ASSERT_TRUE(ProcessEventsUntil([] { return IsCheckIPRunComplete(); }));
        DeliverPostedMessages();
    }
};

using LabNamePass = LabScan;

// With --gateway the lab /24 lies behind a router. Even told that every address answered,
// the pass asks no device there: nothing reaches the router.
TEST(LabNamePassRouted, AsksNoDeviceOffTheLink) {
    ASSERT_FALSE(Env("LAB_ROUTER_NS").empty()) << "run with tools/lab/lab run --gateway";
    ScanPrefix = Env("LAB_PREFIX");
    TDeviceNameRequest request;
    for (int n : LabHosts()) {
        request.InUse.push_back(inet_addr((ScanPrefix + std::to_string(n)).c_str()));
        request.Answered.push_back(request.InUse.back());
    }
    const auto before = RouterPackets("ip_from_scanner");
    std::vector<TDeviceName> found;
    std::atomic<bool> stop{false};
    DeviceNameService().Query(
        request, [&](const TDeviceName& name) { found.push_back(name); }, stop);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(RouterPackets("ip_from_scanner"), before);
}
using LabSilentDns = LabScan;

TEST_F(LabNamePass, GivesTheLabsNamesAndDottedFallbacksAscendingThenTheEnd) {
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Count(WM_FINDHOST_END) > 0; }, 30000));
    EXPECT_EQ(Received.back().Msg, WM_FINDHOST_END);

    const auto names = LabNames();
    const int scanner = std::stoi(Env("LAB_SCANNER_IP").substr(ScanPrefix.size()));
    std::vector<std::pair<int, std::string>> expected;
    for (int n : LabHosts()) {
        auto it = names.find(n);
        const std::string dotted = ScanPrefix + std::to_string(n);
        expected.emplace_back(n, n == scanner        ? Env("LAB_SCANNER_NAME")
                                 : it != names.end() ? it->second
                                                     : dotted);
    }
    EXPECT_EQ(Names(), expected);
    for (const auto& [n, name] : expected)
        EXPECT_EQ(Cells.Text(n), "*" + std::to_string(n) + "," + name);
}

TEST_F(LabSilentDns, StopRequestAbandonsTheLookupsUnderWay) {
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    // Every lookup now waits for the silent resolver's time-out; the worker does not.
    worker.Terminate();
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }, 30000));
    DeliverPostedMessages();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Count(WM_FINDHOST_END), 0);
}

TEST_F(LabSilentDns, EveryHostGetsItsDottedAddressAscending) {
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Count(WM_FINDHOST_END) > 0; }, 30000));
    const int scanner = std::stoi(Env("LAB_SCANNER_IP").substr(ScanPrefix.size()));
    std::vector<std::pair<int, std::string>> expected;
    for (int n : LabHosts())
        expected.emplace_back(n, n == scanner ? Env("LAB_SCANNER_NAME")
                                              : ScanPrefix + std::to_string(n));
    EXPECT_EQ(Names(), expected);
}

} // namespace
