#include "ScanFixture.h"
#include "platform/system/Thread.h"

#include <QDeadlineTimer>

#include <atomic>

namespace {

class ProbeRun : public ScanFixture {
protected:
    TStubArpService* Install(std::set<std::uint32_t> inUse, bool fail = false) {
        auto stub = std::make_unique<TStubArpService>(std::move(inUse), fail);
        auto* raw = stub.get();
        SetArpService(std::move(stub));
        return raw;
    }
    void TearDown() override {
        TThread::SetStartFailureHook(nullptr);
        SetArpServiceOpener(nullptr);
        ScanFixture::TearDown();
    }
    bool RunToCompletion() {
        return ProcessEventsUntil([] { return IsCheckIPRunComplete(); });
    }
};

TEST_F(ProbeRun, ProbesHostsOneTo254AndPostsOneResultEach) {
    auto* stub = Install({Addr("10.9.8.1"), Addr("10.9.8.77"), Addr("10.9.8.254")});
    const TRunStart start = StartCheckIPRun(FWnd);
    ASSERT_TRUE(start.Started);
    EXPECT_EQ(start.Unstarted, 0);
    ASSERT_TRUE(RunToCompletion());
    DeliverPostedMessages();

    std::set<std::uint32_t> expected;
    for (int n = 1; n <= 254; ++n)
        expected.insert(Addr("10.9.8." + std::to_string(n)));
    EXPECT_EQ(stub->Probed(), expected); // never .0 or .255
    ASSERT_EQ(Count(WM_CHECKIP_RESULT), 254);
    for (int n = 1; n <= 254; ++n) {
        const bool inUse = n == 1 || n == 77 || n == 254;
        EXPECT_EQ(Cells.Text(n), (inUse ? "*" : "") + std::to_string(n));
    }
    EXPECT_EQ(HostResults[76].Mac, (TMacAddress{0x02, 0, 0, 0, 0, 77}));
    EXPECT_EQ(CountUnprobedHosts(), 0);
}

TEST_F(ProbeRun, EveryFlagSeenSetHasItsResultAlreadyPosted) {
    Install({Addr("10.9.8.3")});
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
    bool complete = false;
    const QDeadlineTimer deadline(10000);
    while (!complete) {
        ASSERT_FALSE(deadline.hasExpired()) << "the run did not complete";
        bool seen[HostCount];
        complete = true;
        for (int i = 0; i < HostCount; ++i) {
            seen[i] = CheckedFlags[i].load() != 0;
            complete = complete && seen[i];
        }
        DeliverPostedMessages();
        std::set<WPARAM> delivered;
        for (const auto& r : Received)
            delivered.insert(r.WParam);
        for (int i = 0; i < HostCount; ++i)
            if (seen[i]) {
                ASSERT_TRUE(delivered.count(i + 1))
                    << "flag of host " << i + 1 << " before its result";
            }
    }
}

TEST_F(ProbeRun, LeftoverFlagsAreResetAndTheRunWaitsForItsSlowestWorker) {
    for (auto& flag : CheckedFlags)
        flag = FlagProbed; // as an earlier scan left them
    TGate gate(false);
    auto* stub = Install({});
    stub->OnProbe = [&](std::uint32_t) { gate.Wait(); };
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
    for (const auto& flag : CheckedFlags)
        EXPECT_EQ(flag.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsCheckIPRunComplete());
    gate.Open();
    ASSERT_TRUE(RunToCompletion());
    stub->OnProbe = nullptr;
}

TEST_F(ProbeRun, WorkersThatCannotBeCreatedStillLetTheRunComplete) {
    Install({Addr("10.9.8.2"), Addr("10.9.8.3")});
    std::atomic<int> attempt{0};
    TThread::SetStartFailureHook([&] { return ++attempt % 3 == 0; }); // hosts 3, 6, 9, ...
    const TRunStart start = StartCheckIPRun(FWnd);
    TThread::SetStartFailureHook(nullptr);
    EXPECT_EQ(start.Unstarted, 84);
    ASSERT_TRUE(RunToCompletion());
    DeliverPostedMessages();
    EXPECT_EQ(Count(WM_CHECKIP_RESULT), 254 - 84);
    EXPECT_EQ(CountUnprobedHosts(), 84);
    EXPECT_EQ(Cells.Text(2), "*2");
    EXPECT_EQ(Cells.Text(3), ""); // not probed is not free
}

// The end is learnt from the workers, hosts without a worker included: one message, and
// every result is before it.
TEST_F(ProbeRun, RunEndIsPostedOnceAfterEveryResult) {
    Install({Addr("10.9.8.2")});
    std::atomic<int> attempt{0};
    TThread::SetStartFailureHook([&] { return ++attempt % 3 == 0; });
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
    TThread::SetStartFailureHook(nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Count(WM_CHECKIP_END) > 0; }));
    EXPECT_EQ(Count(WM_CHECKIP_RESULT), 254 - 84);
    EXPECT_EQ(Received.back().Msg, WM_CHECKIP_END);
    DeliverPostedMessages();
    EXPECT_EQ(Count(WM_CHECKIP_END), 1);
}

TEST_F(ProbeRun, BrokenMechanismReportsNoAddressAsFree) {
    Install({}, /*fail=*/true);
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
    ASSERT_TRUE(RunToCompletion());
    DeliverPostedMessages();
    EXPECT_EQ(Count(WM_CHECKIP_RESULT), 0);
    EXPECT_EQ(CountUnprobedHosts(), 254);
    EXPECT_EQ(UnprobedReason(), "stub mechanism broken");
}

TEST_F(ProbeRun, MissingMechanismStartsNoWorker) {
    SetArpService(nullptr, "no rtnetlink");
    for (auto& flag : CheckedFlags)
        flag = FlagProbed;
    const TRunStart start = StartCheckIPRun(FWnd);
    EXPECT_FALSE(start.Started);
    EXPECT_EQ(start.Error, "no rtnetlink");
    EXPECT_EQ(CheckedFlags[0].load(), FlagProbed); // untouched
    TProbeResult detail;
    EXPECT_FALSE(IsIPInUse("10.9.8.1", &detail));
    EXPECT_EQ(detail.Outcome, TProbeOutcome::Failed);
}

// Nothing may be sent to a network that is not directly connected, so nothing is known of
// it: no worker starts, and no address is reported free.
TEST_F(ProbeRun, NetworkNotDirectlyConnectedStartsNoWorkerAndSaysWhy) {
    auto* stub = Install({Addr("10.9.8.1")});
    stub->Link = std::nullopt;
    for (auto& flag : CheckedFlags)
        flag = FlagProbed;
    const TRunStart start = StartCheckIPRun(FWnd);
    EXPECT_FALSE(start.Started);
    EXPECT_TRUE(start.NotConnected);
    EXPECT_EQ(start.Error,
              "10.9.8.0/24 is not directly connected to this machine: nothing was probed");
    EXPECT_TRUE(stub->Probed().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(WM_CHECKIP_RESULT), 0);
}

TEST_F(ProbeRun, CacheOnlyAnswersAreListedAscendingWithTheirAge) {
    using namespace std::chrono_literals;
    auto* stub = Install({Addr("10.9.8.4"), Addr("10.9.8.20"), Addr("10.9.8.200")});
    stub->CacheAges = {{Addr("10.9.8.200"), 2500ms}, {Addr("10.9.8.4"), 31000ms}};
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
    ASSERT_TRUE(RunToCompletion());
    const auto cached = CacheOnlyHosts();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0].HostNo, 4);
    EXPECT_EQ(cached[0].Age, 31000ms);
    EXPECT_EQ(cached[1].HostNo, 200);
    EXPECT_EQ(cached[1].Age, 2500ms);
}

TEST_F(ProbeRun, MalformedAddressIsProbedAsAllOnes) {
    auto* stub = Install({});
    EXPECT_FALSE(IsIPInUse("10.0..0.7"));
    EXPECT_EQ(stub->Probed(), std::set<std::uint32_t>{0xFFFFFFFFu});
}

// Each run reads the network anew: the interfaces change (DHCP, VPN, docking), and a
// mechanism that could not open may work at the next try.
TEST_F(ProbeRun, EveryRunOpensItsOwnServiceAndAFailedOpenIsTriedAgain) {
    std::vector<std::set<std::uint32_t>> networks{{}, {Addr("10.9.8.7")}, {Addr("10.9.8.9")}};
    int opens = 0;
    SetArpServiceOpener([&](std::string& error) -> std::shared_ptr<IArpService> {
        if (opens == 0) {
            ++opens;
            error = "getifaddrs: no memory";
            return nullptr;
        }
        return std::make_shared<TStubArpService>(networks[opens++]);
    });
    const TRunStart refused = StartCheckIPRun(FWnd);
    EXPECT_FALSE(refused.Started);
    EXPECT_EQ(refused.Error, "getifaddrs: no memory");
    for (const char* expected : {"*7", "*9"}) {
        Received.clear();
        ASSERT_TRUE(StartCheckIPRun(FWnd).Started);
        ASSERT_TRUE(RunToCompletion());
        DeliverPostedMessages();
        EXPECT_EQ(Cells.Text(expected[1] - '0'), expected);
    }
    EXPECT_EQ(Cells.Text(7), "7"); // the second network's answer, not the first's
    EXPECT_EQ(opens, 3);
}

TEST_F(ProbeRun, RunServiceLivesUntilItsLastWorkerEnds) {
    std::weak_ptr<IArpService> opened;
    TGate gate(false);
    SetArpServiceOpener([&](std::string&) {
        auto stub = std::make_shared<TStubArpService>(std::set<std::uint32_t>{});
        stub->OnProbe = [&](std::uint32_t) { gate.Wait(); };
        opened = stub;
        return stub;
    });
    ASSERT_TRUE(StartCheckIPRun(FWnd).Started); // the caller drops its reference at once
    SetArpServiceOpener(nullptr);
    EXPECT_FALSE(opened.expired());
    gate.Open();
    ASSERT_TRUE(RunToCompletion());
    EXPECT_TRUE(ProcessEventsUntil([&] { return opened.expired(); }));
}

} // namespace
