// Runs inside a lab: a real probe run, then the name pass against the lab's DNS.
#include "tests/LabEnv.h"
#include "tests/scan/ScanFixture.h"
#include "scan/FindHostNameThread.h"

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

TEST_F(LabSilentDns, StopRequestEndsThePassAtTheNextHost) {
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    // Each lookup waits for the silent resolver's time-out; stop after the first name.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Names().empty(); }, 30000));
    worker.Terminate();
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }, 30000));
    DeliverPostedMessages();
    ASSERT_EQ(Names().size(), 1u);
    EXPECT_EQ(Names()[0].first, *LabHosts().begin());
    EXPECT_EQ(Names()[0].second, ScanPrefix + std::to_string(*LabHosts().begin()));
    EXPECT_EQ(Count(WM_FINDHOST_END), 0);
}

} // namespace
