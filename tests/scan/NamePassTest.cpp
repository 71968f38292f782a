#include "ScanFixture.h"
#include "scan/FindHostNameThread.h"
#include "scan/func.h"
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
        for (auto& flag : CheckedFlags)
            flag = FlagProbed; // as a complete run leaves them
    }
    void TearDown() override {
        SetResolver(nullptr);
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
};

using TNames = std::vector<std::pair<int, std::string>>;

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
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end(),
                               [](auto a, auto b) { return ntohl(a) < ntohl(b); }));
    EXPECT_EQ(asked.size(), 4u);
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
    ASSERT_TRUE(ProcessEventsUntil([&] { return Resolver->WasAsked(Addr("10.9.8.7")); }));
    worker.Terminate();
    Resolver->Open(); // the lookup under way is not interrupted
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); }));
    DeliverPostedMessages();
    EXPECT_EQ(Names(), (TNames{{3, "10.9.8.3"}, {7, "10.9.8.7"}}));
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

struct THostNameCase {
    const char* Name;
    const char* Text;
    const char* Expected;
};

class GetHostNameOfTest : public NamePass, public testing::WithParamInterface<THostNameCase> {};

TEST_P(GetHostNameOfTest, Gives) {
    Resolver->Names[Addr("10.9.8.1")] = " \thost01.lab  ";
    Resolver->Names[Addr("10.9.8.2")] = " \r\n ";
    Resolver->Forwards["alias"] = TForwardAnswer{Addr("10.9.8.1"), "  host01.lab\n"};
    Resolver->Forwards["blank"] = TForwardAnswer{Addr("10.9.8.4"), "   "};
    Resolver->Forwards["255.255.255.255"] = TForwardAnswer{0xFFFFFFFFu, "broadcast"};
    EXPECT_EQ(GetHostNameOf(GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetHostNameOfTest,
    testing::Values(THostNameCase{"NameTrimmed", "10.9.8.1", "host01.lab"},
                    THostNameCase{"NoNameGivesTheAddress", "10.9.8.3", "10.9.8.3"},
                    THostNameCase{"BlankNameGivesTheAddress", "10.9.8.2", "10.9.8.2"},
                    THostNameCase{"AliasGivesItsName", "alias", "host01.lab"},
                    THostNameCase{"BlankAliasNameGivesItsAddress", "blank", "10.9.8.4"},
                    THostNameCase{"Unknown", "unknown", ""},
                    THostNameCase{"Broadcast", "255.255.255.255", ""}),
    RowName);

} // namespace
