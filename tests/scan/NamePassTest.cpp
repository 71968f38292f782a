#include "ScanFixture.h"
#include "scan/FindHostNameThread.h"
#include "scan/AddressFormat.h"
#include "tests/RowName.h"

#include <algorithm>
#include <set>

namespace {

class NamePass : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        auto resolver = std::make_unique<TStubResolver>();
        Resolver = resolver.get();
        SetResolver(std::move(resolver));
        auto devices = std::make_unique<TStubDeviceNames>();
        Devices = devices.get();
        SetDeviceNameService(std::move(devices));
        for (auto& flag : CheckedFlags)
            flag = FlagProbed; // as a complete run leaves them
        for (auto& result : HostResults)
            result = TProbeResult{};
    }
    void TearDown() override {
        Resolver->Open(); // a stopped pass leaves its lookups to end by themselves
        SetResolver(nullptr);
        SetDeviceNameService(nullptr);
        ScanFixture::TearDown();
    }
    // Every host's result handled: these in use, the rest free.
    void Probed(std::set<int> inUse) {
        for (int n = 1; n <= 254; ++n)
            Cells.SetProbeResult(n, inUse.count(n) ? 1 : 2);
    }
    bool RunPass(TThreadRef* worker = nullptr) {
        TThreadRef ref = StartFindHostPass(FWnd, Cells);
        if (worker)
            *worker = ref;
        return ProcessEventsUntil([&] { return Count(WM_FINDHOST_END) > 0; });
    }

    TStubResolver* Resolver = nullptr;
    TStubDeviceNames* Devices = nullptr;
};

using TNames = std::vector<std::pair<int, std::string>>;

// What each name message said of its source, in order.
std::vector<std::pair<int, TNameSource>> Sources(const std::vector<TReceived>& received) {
    std::vector<std::pair<int, TNameSource>> sources;
    for (const auto& r : received)
        if (r.Msg == WM_COPYDATA)
            sources.emplace_back(static_cast<int>(r.WParam), r.Source);
    return sources;
}

TEST_F(NamePass, EachHostGetsItsBestSourceInAscendingOrder) {
    Resolver->Names[Addr("10.9.8.2")] = "two.lab";
    Devices->Names = {{Addr("10.9.8.2"), TDeviceNameSource::Mdns, "two.local"},
                      {Addr("10.9.8.4"), TDeviceNameSource::Netbios, "FOUR-PC"},
                      {Addr("10.9.8.4"), TDeviceNameSource::Mdns, "four.local"},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, " "},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, "  SIX"},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, "SIX-AGAIN"}};
    Probed({2, 4, 6, 8});
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Names(), (TNames{{2, "two.lab"}, {4, "four.local"}, {6, "SIX"}, {8, "10.9.8.8"}}));
    using S = TNameSource;
    EXPECT_EQ(Sources(Received), (std::vector<std::pair<int, S>>{
                                     {2, S::Dns}, {4, S::Mdns}, {6, S::Netbios}, {8, S::Address}}));
    EXPECT_STREQ(NameSourceText(S::Netbios), "netbios");
    EXPECT_STREQ(NameSourceText(S::Address), "address");
}

TEST_F(NamePass, DevicesAreAskedOnlyDirectlyWhenTheyAnsweredArpThisRun) {
    Probed({3, 5, 7});
    HostResults[2].Outcome = TProbeOutcome::Answered;
    HostResults[4].Outcome = TProbeOutcome::Answered;
    HostResults[4].CacheAge = std::chrono::milliseconds(60000); // only the cache said so
    ASSERT_TRUE(RunPass());
    ASSERT_EQ(Devices->Requests().size(), 1u);
    const TDeviceNameRequest request = Devices->Requests()[0];
    EXPECT_EQ(request.InUse, (std::vector{Addr("10.9.8.3"), Addr("10.9.8.5"), Addr("10.9.8.7")}));
    EXPECT_EQ(request.Answered, std::vector{Addr("10.9.8.3")});
}

TEST_F(NamePass, LookupsRunAtOnceWhileNamesWaitForEveryLowerOne) {
    for (int n : {10, 20, 30, 40})
        Resolver->Names[Addr("10.9.8." + std::to_string(n))] = "h" + std::to_string(n);
    Resolver->Gate = Addr("10.9.8.10");
    Probed({10, 20, 30, 40});
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Resolver->Asked().size() == 4; }))
        << "the lookups behind the first did not start while it was under way";
    EXPECT_TRUE(Names().empty());
    Resolver->Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Count(WM_FINDHOST_END) > 0; }));
    EXPECT_EQ(Names(), (TNames{{10, "h10"}, {20, "h20"}, {30, "h30"}, {40, "h40"}}));
}

TEST_F(NamePass, StopAbandonsLookupsUnderWayWithoutWaiting) {
    Probed({3, 7});
    Resolver->Gate = Addr("10.9.8.3");
    Devices->HoldUntilStop = true;
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Resolver->WasAsked(Addr("10.9.8.3")); }));
    worker.Terminate();
    // The gated lookup is still blocked, and the worker ends all the same.
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Devices->SawStop(); }))
        << "the device questions were not told to stop";
    Resolver->Open();
    DeliverPostedMessages();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Count(WM_FINDHOST_END), 0);
}

TEST_F(NamePass, NamesArriveAscendingThenTheEndNotice) {
    Resolver->Names[Addr("10.9.8.3")] = "  host03.lab \t\r\n";
    Resolver->Names[Addr("10.9.8.9")] = "printer,01.lab";
    Resolver->Names[Addr("10.9.8.200")] = "far.lab";
    Probed({200, 3, 7, 9});
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(
        Names(),
        (TNames{{3, "host03.lab"}, {7, "10.9.8.7"}, {9, "printer,01.lab"}, {200, "far.lab"}}));
    EXPECT_EQ(Received.back().Msg, WM_FINDHOST_END);
    EXPECT_EQ(Cells.Text(9), "*9,printer,01.lab");
    const auto asked = Resolver->Asked();
    EXPECT_EQ(std::set(asked.begin(), asked.end()),
              (std::set{Addr("10.9.8.3"), Addr("10.9.8.7"), Addr("10.9.8.9"), Addr("10.9.8.200")}));
}

TEST_F(NamePass, NoHostInUseGivesTheEndNoticeAtOnce) {
    Probed({});
    ASSERT_TRUE(RunPass());
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(Resolver->Asked().empty());
    EXPECT_EQ(Received.size(), 1u);
}

TEST_F(NamePass, ResultStillQueuedAtTheRebuildIsLookedUp) {
    // Host 5's result has not been handled yet.
    for (int n = 1; n <= 254; ++n)
        if (n != 5)
            Cells.SetProbeResult(n, 2);
    Resolver->Names[Addr("10.9.8.5")] = "queued.lab";
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Names(), (TNames{{5, "queued.lab"}}));
}

TEST_F(NamePass, HostsNeverProbedAreNotLookedUp) {
    for (int n = 1; n <= 254; ++n)
        if (n != 5)
            Cells.SetProbeResult(n, n == 6 ? 1 : 2);
    CheckedFlags[4] = FlagUnprobed; // host 5 had no worker
    ASSERT_TRUE(RunPass());
    EXPECT_TRUE(Resolver->Asked() == std::vector<std::uint32_t>{Addr("10.9.8.6")});
}

TEST_F(NamePass, StopRequestEndsThePassAtTheNextHost) {
    Probed({3, 7, 9});
    Resolver->Gate = Addr("10.9.8.7");
    TThreadRef worker = StartFindHostPass(FWnd, Cells);
    ASSERT_TRUE(worker);
    // The window keeps handling messages meanwhile: the name of host 3 is sent synchronously.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Names().size() == 1; }));
    worker.Terminate();
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }));
    Resolver->Open();
    DeliverPostedMessages();
    EXPECT_EQ(Names(), (TNames{{3, "10.9.8.3"}}));
    EXPECT_EQ(Count(WM_FINDHOST_END), 0);
    worker.Terminate(); // safe after the worker has freed itself
}

TEST_F(NamePass, HostileNamesArriveByteForByte) {
    const std::string longName(1025, 'a');
    const std::string invalid = "bad\xff\xfe\xc0name";
    const std::string controls = "a\x1b[31m\x07z";
    Resolver->Names[Addr("10.9.8.1")] = longName;
    Resolver->Names[Addr("10.9.8.2")] = invalid;
    Resolver->Names[Addr("10.9.8.3")] = controls;
    Probed({1, 2, 3});
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Names(), (TNames{{1, longName}, {2, invalid}, {3, controls}}));
    EXPECT_EQ(Cells.Text(2), "*2," + invalid);
}

} // namespace
