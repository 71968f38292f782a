// Runs inside a lab: a real probe run, then the name pass against the lab's DNS.
#include "scan/FindHostNameThread.h"
#include "tests/LabEnv.h"
#include "tests/scan/ScanFixture.h"

#include <arpa/inet.h>

namespace {

// A real probe run of the lab's /24 through the system's services; the name pass starts as it
// ends.
class LabScan : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        ASSERT_FALSE(Prefix().empty()) << "runs inside the lab only";
        TScanOptions options; // the lab's own resolver and devices, not the fixture's stubs
        options.OpenService = SystemArpServiceOpener();
        ASSERT_TRUE(Start(std::move(options), (Prefix() + "0/24").c_str()));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Session->ProbeRunOver(); }, 20000));
    }
    static std::string Prefix() { return Env("LAB_PREFIX"); }
    static int ScannerHost() { return std::stoi(Env("LAB_SCANNER_IP").substr(Prefix().size())); }
    bool NamesDone() {
        return ProcessEventsUntil([&] { return View.Count(TViewCall::NamesEnded) > 0; }, 30000);
    }
};

using LabNamePass = LabScan;

// With --gateway the lab /24 lies behind a router. Even told that every address answered,
// the pass asks no device there: nothing reaches the router.
TEST(LabNamePassRouted, AsksNoDeviceOffTheLink) {
    ASSERT_FALSE(Env("LAB_ROUTER_NS").empty()) << "run with tools/lab/lab run --gateway";
    const std::string prefix = Env("LAB_PREFIX");
    TDeviceNameRequest request;
    for (int n : LabHosts()) {
        request.InUse.push_back(inet_addr((prefix + std::to_string(n)).c_str()));
        request.Answered.push_back(request.InUse.back());
    }
    const auto before = RouterPackets("ip_from_scanner");
    std::vector<TDeviceName> found;
    std::atomic<bool> stop{false};
    SystemDeviceNameService()->Query(
        request, [&](const TDeviceName& name) { found.push_back(name); }, stop);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(RouterPackets("ip_from_scanner"), before);
}
using LabSilentDns = LabScan;

TEST_F(LabNamePass, GivesTheLabsNamesAndDottedFallbacksThenTheEnd) {
    ASSERT_TRUE(NamesDone());
    EXPECT_EQ(View.Events.back().Call, TViewCall::Finished);

    const auto names = LabNames();
    std::vector<std::pair<std::string, std::string>> expected;
    for (int n : LabHosts()) {
        auto it = names.find(n);
        const std::string dotted = Prefix() + std::to_string(n);
        expected.emplace_back(dotted, n == ScannerHost()  ? Env("LAB_SCANNER_NAME")
                                      : it != names.end() ? it->second
                                                          : dotted);
    }
    EXPECT_EQ(Names(), expected);
}

TEST_F(LabSilentDns, StopRequestAbandonsTheLookupsUnderWay) {
    TThreadRef worker = Session->NameWorker();
    ASSERT_TRUE(worker);
    // Every lookup now waits for the silent resolver's time-out; the worker does not.
    worker.Terminate();
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }, 30000));
    QCoreApplication::processEvents();
    // Only the scanner's own name, from its hosts file, can have settled before the stop.
    for (const auto& [address, name] : Names())
        EXPECT_EQ(address, Env("LAB_SCANNER_IP")) << name;
    EXPECT_EQ(View.Count(TViewCall::NamesEnded), 0u);
}

TEST_F(LabSilentDns, EveryHostButTheScannerGetsItsDottedAddress) {
    ASSERT_TRUE(NamesDone());
    std::vector<std::pair<std::string, std::string>> expected;
    for (int n : LabHosts()) {
        const std::string dotted = Prefix() + std::to_string(n);
        expected.emplace_back(dotted, n == ScannerHost() ? Env("LAB_SCANNER_NAME") : dotted);
    }
    EXPECT_EQ(Names(), expected);
}

} // namespace
