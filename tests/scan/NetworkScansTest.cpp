#include "scan/NetworkScans.h"
#include "ScanFixture.h"
#include "platform/net/RequestBudget.h"

#include <chrono>
#include <map>

namespace {

using NetworkScans = ScanFixture;

TNetworkTarget Target(const char* text) {
    return ParseNetworkTarget(text, TAddressSpelling::DottedDecimal).Value();
}

// The same /24 on two links, each with a host of its own, and a network no link connects: each
// session opens its service on its own target's interface, the two on a link run side by side
// with results of their own, and the one that cannot start leaves them running.
TEST_F(NetworkScans, EachTargetRunsOnItsInterfaceWithResultsOfItsOwn) {
    std::map<std::string, std::shared_ptr<TStubArpService>> links{
        {"lab7", Stub(HostsOf({5}))}, {"lab8", Stub(HostsOf({9}))}, {"", Stub({})}};
    links["lab7"]->Link = "lab7";
    links["lab8"]->Link = "lab8";
    links[""]->Link = std::nullopt;
    std::vector<std::string> scopes;
    TScanOptions options = Options(nullptr);
    options.Names = false;
    options.OpenService =
        [&](const TArpServiceScope& scope) -> TResult<std::shared_ptr<IArpService>> {
        scopes.push_back(scope.Interface);
        return std::shared_ptr<IArpService>(links.at(scope.Interface));
    };
    const std::vector<TNetworkTarget> targets{Target("10.9.8.0/24@lab7"), Target("10.9.8.0@lab8"),
                                              Target("10.1.0.0/24")};
    TRecordingView views[3];
    TNetworkScans scans(targets, options, [&](std::size_t i) -> IScanView& { return views[i]; });

    const auto started = scans.Start();
    EXPECT_EQ(scopes, (std::vector<std::string>{"lab7", "lab8", ""}));
    ASSERT_EQ(started.size(), 3u);
    ASSERT_TRUE(started[0].Ok()) << started[0].Reason();
    ASSERT_TRUE(started[1].Ok()) << started[1].Reason();
    ASSERT_FALSE(started[2].Ok());
    EXPECT_EQ(started[2].Err().Code, TErrorCode::NotConnected);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return views[0].Count(TViewCall::Finished) && views[1].Count(TViewCall::Finished);
    })) << "both sessions on a link finish";

    for (const auto& [session, link, inUse] :
         {std::tuple{0, "lab7", 4u}, std::tuple{1, "lab8", 8u}}) {
        EXPECT_EQ(scans[session].InterfaceName(), link);
        EXPECT_EQ(views[session].Indices(TViewCall::ProbeResult).size(), 254u) << link;
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < scans[session].Hosts().size(); ++i)
            if (scans[session].Hosts()[i].InUse())
                found.push_back(i);
        EXPECT_EQ(found, std::vector<std::size_t>{inUse}) << link;
    }
    EXPECT_TRUE(views[2].Events.empty());
    EXPECT_TRUE(links[""]->Probed().empty());
}

// A paced run on two links: both engines count against the run's one budget, so the requests
// one of them takes leave the other no room in the same window (N VLANs behind one uplink).
TEST_F(NetworkScans, TheEnginesOfOneRunShareItsBudget) {
    using namespace std::chrono_literals;
    std::map<std::string, std::shared_ptr<TStubEngineService>> links{
        {"lab7", std::make_shared<TStubEngineService>(std::set<std::uint32_t>{})},
        {"lab8", std::make_shared<TStubEngineService>(std::set<std::uint32_t>{})}};
    links["lab7"]->Link = "lab7";
    links["lab8"]->Link = "lab8";
    TScanOptions options = Options(nullptr);
    options.Names = false;
    options.Probe.Rate = TProbeRate{30, 5s};
    options.Probe.Budget = RunBudget(options.Probe.Rate);
    options.OpenService =
        [&](const TArpServiceScope& scope) -> TResult<std::shared_ptr<IArpService>> {
        return std::shared_ptr<IArpService>(links.at(scope.Interface));
    };
    const std::vector<TNetworkTarget> targets{Target("10.9.8.0/24@lab7"),
                                              Target("10.9.9.0/24@lab8")};
    TRecordingView views[2];
    TNetworkScans scans(targets, options, [&](std::size_t i) -> IScanView& { return views[i]; });

    const auto started = scans.Start();
    ASSERT_TRUE(started[0].Ok()) << started[0].Reason();
    ASSERT_TRUE(started[1].Ok()) << started[1].Reason();
    ASSERT_TRUE(ProcessEventsUntil([&] { return links["lab7"]->Runs && links["lab8"]->Runs; }));
    const auto first = links["lab7"]->Options.Budget;
    const auto second = links["lab8"]->Options.Budget;
    ASSERT_TRUE(first && second);
    const auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(first->TryTake(now)) << i;
    EXPECT_FALSE(second->TryTake(now + 4s)) << "lab8's engine has the 30 of lab7's in its window";
    EXPECT_TRUE(second->TryTake(now + 6s));
}

} // namespace
