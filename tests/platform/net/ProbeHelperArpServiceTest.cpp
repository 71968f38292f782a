#include "platform/net/ProbeHelperArpService.h"

#include "Ip.h"
#include "tests/Sync.h"
#include "tests/TestWorkers.h"

#include <gtest/gtest.h>
#include <linux/if.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// The stand-in helper answers for every odd address on "answers" and says nothing on "silent".
TNetInterface Link(const char* name, unsigned index, const char* address) {
    TNetInterface link;
    link.Name = name;
    link.Index = index;
    link.Address = Ip(address);
    link.Mask = Ip("255.255.255.0");
    link.Mac = TMacAddress{2, 0, 0, 0, 0, 0xfa};
    link.Up = true;
    return link;
}

TProbeHelperArpService FakeHelperService() {
    return TProbeHelperArpService(
        TNetInterfaces({Link("answers", 2, "10.77.0.250"), Link("silent", 3, "10.78.0.250")}),
        LUMVEX_FAKE_PROBE_HELPER);
}

// What a run's sink and done were given; the reader's thread writes, the test reads.
struct TRunLog {
    std::mutex Lock;
    std::map<std::uint32_t, TProbeResult> Settled;
    int Done = 0;

    TProbeSink Sink() {
        return [this](std::uint32_t address, TProbeResult result) {
            std::lock_guard guard(Lock);
            EXPECT_EQ(Done, 0) << "settled after done";
            EXPECT_TRUE(Settled.emplace(address, std::move(result)).second) << "settled twice";
        };
    }
    std::function<void()> DoneCall() {
        return [this] {
            std::lock_guard guard(Lock);
            ++Done;
        };
    }
    int DoneCount() {
        std::lock_guard guard(Lock);
        return Done;
    }
    std::size_t SettledCount() {
        std::lock_guard guard(Lock);
        return Settled.size();
    }
};

TEST(ProbeHelperService, ARunWithoutAnOwnerFailsEveryAddressAndStartsNoHelper) {
    auto service = FakeHelperService();
    TRunLog log;
    auto run = service.StartRun({Ip("10.77.0.5"), Ip("10.77.0.6")}, {}, log.Sink(), log.DoneCall());
    EXPECT_EQ(log.DoneCount(), 1);
    ASSERT_EQ(log.SettledCount(), 2u);
    for (const auto& [address, result] : log.Settled) {
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_NE(result.Error.find("no run to own it"), std::string::npos) << result.Error;
    }
}

TEST(ProbeHelperService, ARunReportsWhatTheHelperSaysThenDoneOnAWorkerOfItsRun) {
    auto service = FakeHelperService();
    TTestWorkers workers;
    TRunLog log;
    auto run = service.StartRun({Ip("10.77.0.5"), Ip("10.77.0.6")},
                                {.StartWorker = workers.Starter()}, log.Sink(), log.DoneCall());
    ASSERT_TRUE(WaitUntil([&] { return log.DoneCount() == 1; })) << "no done";
    EXPECT_EQ(log.Settled[Ip("10.77.0.5")].Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(log.Settled[Ip("10.77.0.5")].Mac, (TMacAddress{2, 0, 0, 0, 0, 5}));
    EXPECT_EQ(log.Settled[Ip("10.77.0.6")].Outcome, TProbeOutcome::NotAnswered);
    EXPECT_TRUE(workers.WaitUntilIdle(std::chrono::steady_clock::now() + 10s))
        << "the reader outlived its helper's run";
}

// A paced run's likely addresses reach the helper with its rate (the stand-in answers for
// exactly those then).
TEST(ProbeHelperService, APacedRunHandsTheHelperItsLikelyAddresses) {
    auto service = FakeHelperService();
    TTestWorkers workers;
    TRunLog log;
    auto run = service.StartRun(
        {Ip("10.77.0.5"), Ip("10.77.0.6"), Ip("10.77.0.7")},
        {.Rate = {30, 5s}, .Likely = {Ip("10.77.0.6")}, .StartWorker = workers.Starter()},
        log.Sink(), log.DoneCall());
    ASSERT_TRUE(WaitUntil([&] { return log.DoneCount() == 1; })) << "no done";
    EXPECT_EQ(log.Settled[Ip("10.77.0.5")].Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(log.Settled[Ip("10.77.0.6")].Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(log.Settled[Ip("10.77.0.7")].Outcome, TProbeOutcome::NotAnswered);
    EXPECT_TRUE(workers.WaitUntilIdle(std::chrono::steady_clock::now() + 10s));
}

// Both ways a run ends before its helper has spoken: the reader ends, and done never comes.
enum class TEnd { HandleDropped, RunStopped };

class ProbeHelperServiceEnd : public testing::TestWithParam<TEnd> {};

TEST_P(ProbeHelperServiceEnd, EndsTheReaderOfASilentHelperWithoutDone) {
    auto service = FakeHelperService();
    TTestWorkers workers;
    TRunLog log;
    auto run = service.StartRun({Ip("10.78.0.5")}, {.StartWorker = workers.Starter()}, log.Sink(),
                                log.DoneCall());
    ASSERT_FALSE(workers.Idle()) << "no reader runs";
    if (GetParam() == TEnd::HandleDropped)
        run.reset();
    else
        workers.RequestStop();
    EXPECT_TRUE(workers.WaitUntilIdle(std::chrono::steady_clock::now() + 10s))
        << "the reader still waits for its silent helper";
    EXPECT_EQ(log.DoneCount(), 0);
    EXPECT_EQ(log.SettledCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProbeHelperServiceEnd,
                         testing::Values(TEnd::HandleDropped, TEnd::RunStopped),
                         [](const auto& info) {
                             return info.param == TEnd::HandleDropped ? "HandleDropped"
                                                                      : "RunStopped";
                         });

TEST(ProbeHelperService, ARunDroppedFromItsOwnSinkEndsWithoutDone) {
    auto service = FakeHelperService();
    TTestWorkers workers;
    std::mutex lock; // the run's handle, shared by this thread and the reader's
    std::shared_ptr<void> run;
    std::atomic<int> sunk{0}, done{0};
    {
        std::lock_guard guard(lock);
        run = service.StartRun(
            {Ip("10.77.0.5"), Ip("10.77.0.7")}, {.StartWorker = workers.Starter()},
            [&](std::uint32_t, TProbeResult) {
                ++sunk;
                std::lock_guard dropping(lock);
                run.reset();
            },
            [&] { ++done; });
    }
    EXPECT_TRUE(workers.WaitUntilIdle(std::chrono::steady_clock::now() + 10s))
        << "the reader did not end after its run was dropped from its sink";
    EXPECT_EQ(sunk, 1) << "results came after the run was dropped";
    EXPECT_EQ(done, 0);
}

TEST(ProbeHelperService, AProbeOfOneAddressTakesTheHelpersAnswer) {
    auto service = FakeHelperService();
    const TProbeResult result = service.Probe(Ip("10.77.0.9"), {});
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered) << result.Error;
    EXPECT_EQ(result.Mac, (TMacAddress{2, 0, 0, 0, 0, 9}));
}

// A probe of one address runs on a worker of its run, whose stop must end its wait.
TEST(ProbeHelperService, TheRunsStopEndsAProbeOfOneAddressOnItsWorker) {
    auto service = FakeHelperService();
    TGate probing(false);
    service.ReadLinksWith([&](unsigned index) -> TResult<TLinkReport> {
        probing.Open();
        return TLinkReport{
            .IfIndex = index, .Name = "silent", .Flags = IFF_UP | IFF_RUNNING | IFF_LOWER_UP};
    });
    TTestWorkers workers;
    std::optional<TProbeResult> result;
    ASSERT_TRUE(workers.Start(
        [&](const TWorkerStop& stop) { result = service.Probe(Ip("10.78.0.5"), stop); }));
    ASSERT_TRUE(probing.Wait()) << "the probe never began";
    workers.RequestStop();
    ASSERT_TRUE(workers.WaitUntilIdle(std::chrono::steady_clock::now() + 10s))
        << "the probe still waits for its silent helper";
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Outcome, TProbeOutcome::Failed);
    EXPECT_NE(result->Error.find("stopped"), std::string::npos) << result->Error;
}

} // namespace
