/*
 * Drives a scan session's probe run against stub ARP services and checks which addresses are
 * probed, what the view is told and how the run ends. A typical test builds a stub, starts the
 * session with it, pumps events until the run is over, then compares the stub's record, the view's
 * events and the session's state. Some stubs are probed by one worker thread per address; the
 * engine stub takes the whole address list in one call, and the test then plays the engine through
 * its Sink and Done. Results reach the view only while events are pumped, so counts are checked
 * after a wait.
 */
#include "ScanFixture.h"
#include "tests/RowName.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using C = TViewCall;

using ProbeRun = ScanFixture;

TEST_F(ProbeRun, ProbesHostsOneTo254AndReportsOneResultEach) {
    auto stub = Stub(HostsOf({1, 77, 254}));
    ASSERT_TRUE(Start(Options(stub)).Ok());
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));

    std::set<std::uint32_t> expected;
    for (int n = 1; n <= 254; ++n)
        expected.insert(Addr("10.9.8." + std::to_string(n)));
    EXPECT_EQ(stub->Probed(), expected); // never .0 or .255
    const auto reported = View.Indices(C::ProbeResult);
    EXPECT_EQ(std::set(reported.begin(), reported.end()).size(), 254u) << "an address twice";
    EXPECT_EQ(reported.size(), 254u);
    // 254 distinct indexes with 253 as the largest can only be 0 to 253, so no host is missing and
    // none lies outside the table.
    EXPECT_EQ(*std::max_element(reported.begin(), reported.end()), 253u);
    EXPECT_EQ(InUse(), (std::vector<std::size_t>{0, 76, 253}));
    EXPECT_EQ(Session->Hosts()[76].Probe.Mac, (TMacAddress{0x02, 0, 0, 0, 0, 77}));
    EXPECT_EQ(Session->Unprobed(), 0u);
    const TBlockRun block = Session->BlockRun(0);
    EXPECT_TRUE(block.Whole);
    // The star marks an address in use; a probed address with no answer shows its bare number, and
    // one not probed shows nothing.
    EXPECT_EQ(block.Cells.Text(77), "*77");
    EXPECT_EQ(block.Cells.Text(78), "78");
}

// Target may name an address inside the network rather than its base. Count is the number of
// usable hosts, from First upwards without a gap.
struct TWidthCase {
    const char* Name;
    const char* Target;
    const char* First; // its first host address
    std::size_t Count;
};

class ProbeRunWidth : public ScanFixture, public testing::WithParamInterface<TWidthCase> {};

// The stub answers for the first and last host, the network's own and broadcast addresses, and
// one address just outside: only the two hosts are the run's.
TEST_P(ProbeRunWidth, ProbesExactlyItsOwnAddressesAndNamesOnlyThoseInUse) {
    const std::uint32_t first = ParseHostAddress(GetParam().First).Value();
    const std::uint32_t last = first + static_cast<std::uint32_t>(GetParam().Count) - 1;
    auto stub =
        Stub({ToWire(first), ToWire(last), ToWire(first - 1), ToWire(last + 1), ToWire(last + 2)});
    ASSERT_TRUE(Start(Options(stub), GetParam().Target).Ok());
    ASSERT_TRUE(Reaches(C::Finished));

    std::set<std::uint32_t> own;
    for (std::uint32_t a = first; a <= last; ++a)
        own.insert(ToWire(a));
    EXPECT_EQ(stub->Probed(), own);
    EXPECT_EQ(View.Count(C::ProbeResult), static_cast<int>(GetParam().Count));
    // Index 0 is the network's own first host, not .1: in the upper /25, .129 is index 0 and .254
    // is index 125.
    EXPECT_EQ(InUse(), (std::vector<std::size_t>{0, GetParam().Count - 1}));
    const auto asked = Resolver->Asked();
    // Names are looked up only for addresses that answered, so the resolver must have seen just
    // these two. Sets are compared because the order of lookups is not fixed here.
    EXPECT_EQ(std::set(asked.begin(), asked.end()), (std::set{ToWire(first), ToWire(last)}));
    EXPECT_EQ(Named(), (std::vector<std::size_t>{0, GetParam().Count - 1}));
}

INSTANTIATE_TEST_SUITE_P(ProbeRun, ProbeRunWidth,
                         testing::Values(TWidthCase{"Slash24", "10.9.8.77/24", "10.9.8.1", 254},
                                         TWidthCase{"Slash25UpperHalf", "10.9.8.200/25",
                                                    "10.9.8.129", 126},
                                         TWidthCase{"Slash30", "10.9.8.6/30", "10.9.8.5", 2}),
                         RowName);

// An address whose worker cannot start still gets a result, a failed one, so the count reaches 254
// and the run can end. With each third attempt refused, 254 / 3 gives 84 failures and 170
// addresses really probed.
TEST_F(ProbeRun, WorkersThatCannotBeCreatedStillLetTheRunComplete) {
    auto stub = Stub(HostsOf({2, 3}));
    std::atomic<int> attempt{0};
    std::atomic<bool> probing{true};
    TScanOptions options = Options(stub);
    // Hosts 3, 6, ..., 252 get no worker; the name pass gets all of its own.
    options.StartFailure = [&] { return probing && ++attempt % 3 == 0; };
    const auto started = Start(std::move(options));
    // The hook also serves the name pass, which starts while events are pumped, so it is switched
    // off after Start has made its attempts and before the first wait.
    probing = false;
    ASSERT_TRUE(started.Ok()) << started.Reason();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));

    EXPECT_EQ(stub->Probed().size(), 254u - 84);
    EXPECT_EQ(View.Count(C::ProbeResult), 254);
    EXPECT_EQ(Session->Unprobed(), 84u);
    EXPECT_EQ(Session->UnprobedReason(), "no thread could be started for the probe");
    EXPECT_EQ(InUse(), std::vector<std::size_t>{1}); // host 3 answers, but was never asked
    const TBlockRun block = Session->BlockRun(0);
    EXPECT_EQ(block.Cells.Text(3), ""); // not probed is not free
    EXPECT_FALSE(block.Whole);
}

// The end is learnt from the workers: one call, after every result, and not before the
// slowest of them has reported.
TEST_F(ProbeRun, EndComesOnceAfterEveryResultAndWaitsForTheSlowestWorker) {
    // The gate starts closed and holds only the worker for .100, which leaves 253 results free to
    // arrive.
    TGate gate(false);
    auto stub = Stub(HostsOf({100}));
    stub->OnProbe = [&](std::uint32_t address) {
        if (address == Addr("10.9.8.100"))
            gate.Wait();
    };
    ASSERT_TRUE(Start(Options(stub)).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Count(C::ProbeResult) == 253; }))
        << "the unhindered probes did not all report";
    // Delivers whatever is already queued, so that an end posted too early would be counted by the
    // next check instead of going unseen.
    DeliverPostedMessages();
    EXPECT_EQ(View.Count(C::ProbeRunEnded), 0) << "the run ended before its slowest worker";
    EXPECT_FALSE(Session->ProbeRunOver());

    gate.Open();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    // A second end message would arrive here; without this the count of one would prove little.
    DeliverPostedMessages();
    EXPECT_EQ(View.Count(C::ProbeRunEnded), 1);
    EXPECT_EQ(View.Count(C::ProbeResult), 254);
    EXPECT_GT(View.First(C::ProbeRunEnded), View.Last(C::ProbeResult));
    EXPECT_EQ(InUse(), std::vector<std::size_t>{99});
}

// A failed probe says nothing about its address, so the cell stays empty where a free one would
// show its number. The session still goes on to Finished, and with no host in use the resolver is
// not asked at all.
TEST_F(ProbeRun, BrokenMechanismReportsNoAddressAsFree) {
    ASSERT_TRUE(Start(Options(Stub({}, /*fail=*/true))).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    EXPECT_EQ(Session->Unprobed(), 254u);
    EXPECT_EQ(Session->UnprobedReason(), "stub mechanism broken");
    const TBlockRun block = Session->BlockRun(0);
    EXPECT_FALSE(block.Whole);
    for (int n = 1; n <= HostCount; ++n)
        ASSERT_EQ(block.Cells.Text(n), "") << "host " << n << " shown as probed";
    EXPECT_TRUE(Resolver->Asked().empty());
}

// A service that cannot be opened fails Start itself: the session stays at Created and the view
// hears nothing, even once posted messages are delivered.
TEST_F(ProbeRun, MissingMechanismStartsNothingAndSaysWhy) {
    TScanOptions options = Options(nullptr);
    options.OpenService = [](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
        return Error("no rtnetlink");
    };
    const auto started = Start(std::move(options));
    ASSERT_FALSE(started.Ok());
    EXPECT_EQ(started.Reason(), "no rtnetlink");
    // NotConnected is kept for a network no link reaches, so callers can tell that case from a
    // mechanism that failed to open.
    EXPECT_NE(started.Err().Code, TErrorCode::NotConnected);
    EXPECT_EQ(Session->Stage(), TScanStage::Created);
    DeliverPostedMessages();
    EXPECT_TRUE(View.Events.empty());
}

// An empty Interface leaves the choice of link open; Reason is compared whole, so a change of
// wording must be made here too.
struct TOffLinkCase {
    const char* Name;
    const char* Interface;
    const char* Reason;
};

class ProbeRunOffLink : public ScanFixture, public testing::WithParamInterface<TOffLinkCase> {};

// Nothing may be sent to a network that is not directly connected, so nothing is known of
// it: nothing starts, and no address is reported free.
TEST_P(ProbeRunOffLink, NetworkNotDirectlyConnectedStartsNothingAndSaysWhy) {
    auto stub = Stub(HostsOf({1}));
    stub->Link = std::nullopt;
    // A value no row uses. Were it empty, the AnyInterface row would match below even if the
    // service had never been opened.
    std::string scoped = "(not opened)";
    TScanOptions options = Options(stub);
    options.Interface = GetParam().Interface;
    options.OpenService =
        [&](const TArpServiceScope& scope) -> TResult<std::shared_ptr<IArpService>> {
        scoped = scope.Interface;
        return std::shared_ptr<IArpService>(stub);
    };
    const auto started = Start(std::move(options));
    ASSERT_FALSE(started.Ok());
    EXPECT_EQ(started.Err().Code, TErrorCode::NotConnected);
    EXPECT_EQ(started.Reason(), GetParam().Reason);
    EXPECT_EQ(scoped, GetParam().Interface);
    EXPECT_EQ(Session->Stage(), TScanStage::Created);
    DeliverPostedMessages();
    EXPECT_TRUE(stub->Probed().empty());
    EXPECT_TRUE(View.Events.empty());
}

// Without a named interface the reason lists the links and the networks they connect; with one it
// speaks of that link alone, or says that it is down.
INSTANTIATE_TEST_SUITE_P(
    ProbeRun, ProbeRunOffLink,
    testing::Values(
        TOffLinkCase{"AnyInterface", "",
                     "10.9.8.0/24 is not directly connected to this machine: nothing was probed "
                     "(lab7 connects 10.9.9.0/24; lab8 connects 172.16.0.0/16)"},
        TOffLinkCase{"NamedInterface", "lab7",
                     "10.9.8.0/24 is not directly connected to lab7: nothing was probed (lab7 "
                     "connects 10.9.9.0/24)"},
        TOffLinkCase{"NamedInterfaceDown", "lab9",
                     "10.9.8.0/24 is not directly connected to lab9: nothing was probed (lab9 "
                     "is down)"}),
    RowName);

TEST_F(ProbeRun, CacheOnlyAnswersAreListedInOrderWithTheirAge) {
    auto stub = Stub(HostsOf({4, 20, 200}));
    stub->CacheAges = {{Addr("10.9.8.200"), 2500ms}, {Addr("10.9.8.4"), 31000ms}};
    ASSERT_TRUE(Start(Options(stub)).Ok());
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    const auto cached = Session->CacheOnly();
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0].Index, 3u);
    EXPECT_EQ(cached[0].Age, 31000ms);
    EXPECT_EQ(cached[1].Index, 199u);
    EXPECT_EQ(cached[1].Age, 2500ms);
}

// Each run reads the network anew: the interfaces change (DHCP, VPN, docking), and a
// mechanism that could not open may work at the next try.
TEST_F(ProbeRun, EveryRunOpensItsOwnServiceAndAFailedOpenIsTriedAgain) {
    // The first set is a placeholder, as the first open fails. The second open raises opens to 2
    // and so takes networks[1], where host 7 answers as index 6; the third takes networks[2], host
    // 9 as index 8.
    const std::vector<std::set<std::uint32_t>> networks{{}, HostsOf({7}), HostsOf({9})};
    std::size_t opens = 0;
    TScanOptions options = Options(nullptr);
    options.OpenService = [&](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
        if (opens++ == 0)
            return Error("getifaddrs: no memory");
        return std::shared_ptr<IArpService>(Stub(networks[opens - 1]));
    };
    // The options are passed without a move because the same ones start all three attempts.
    const auto refused = Start(options);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Reason(), "getifaddrs: no memory");
    for (const std::size_t inUse : {6u, 8u}) {
        ASSERT_TRUE(Start(options).Ok());
        ASSERT_TRUE(Reaches(C::ProbeRunEnded));
        EXPECT_EQ(InUse(), std::vector<std::size_t>{inUse}); // this network's answer alone
    }
    EXPECT_EQ(opens, 3u);
}

TEST_F(ProbeRun, RunServiceLivesUntilItsLastWorkerEnds) {
    // A weak pointer lets the test watch the service without keeping it alive. The opener's own
    // reference ends when it returns, so from then on only the run can hold the service.
    std::weak_ptr<IArpService> opened;
    TGate gate(false);
    TScanOptions options = Options(nullptr);
    options.OpenService = [&](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
        auto stub = Stub({});
        stub->OnProbe = [&](std::uint32_t) { gate.Wait(); };
        opened = stub;
        return std::shared_ptr<IArpService>(stub);
    };
    ASSERT_TRUE(Start(std::move(options)).Ok()); // the opener keeps no reference
    EXPECT_FALSE(opened.expired()) << "the service went while its workers probe";
    gate.Open();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    // Waits instead of checking once, because a worker may drop its reference a moment after its
    // result has been delivered.
    EXPECT_TRUE(ProcessEventsUntil([&] { return opened.expired(); }))
        << "the service outlived the run's workers";
}

struct TWideCase {
    const char* Name;
    const char* Target;
};

class ProbeRunWide : public ScanFixture, public testing::WithParamInterface<TWideCase> {};

// One worker per address is at most a /24's worth of threads.
TEST_P(ProbeRunWide, TargetWiderThanA24WithoutAnEngineIsRefused) {
    // The stub would answer if asked, so an empty Probed shows that the refusal came before the
    // first probe.
    auto stub = Stub(HostsOf({1}));
    const auto started = Start(Options(stub), GetParam().Target);
    ASSERT_FALSE(started.Ok());
    EXPECT_NE(started.Reason().find("needs the fast method"), std::string::npos)
        << started.Reason();
    EXPECT_NE(started.Err().Code, TErrorCode::NotConnected);
    EXPECT_EQ(Session->Stage(), TScanStage::Created);
    DeliverPostedMessages();
    EXPECT_TRUE(View.Events.empty());
    EXPECT_TRUE(stub->Probed().empty());
}

// A /23 has 510 hosts and is the narrowest network past the /24 limit.
INSTANTIATE_TEST_SUITE_P(ProbeRun, ProbeRunWide,
                         testing::Values(TWideCase{"Slash23", "10.9.8.0/23"},
                                         TWideCase{"Slash16", "10.9.0.0/16"}),
                         RowName);

// Without a rate nothing holds a probe back: every worker is inside its probe at once.
TEST_F(ProbeRun, WithoutARateEveryProbeRunsAtOnce) {
    // Each probe waits until all the others are inside too, so a single one held back makes the
    // rest time out after 5 seconds and clears allMet. The counter is never lowered: a probe that
    // leaves early cannot hide the full count from those still waiting.
    auto stub = Stub({});
    std::atomic<int> inside{0};
    std::atomic<bool> allMet{true};
    stub->OnProbe = [&](std::uint32_t) {
        ++inside;
        if (!WaitUntil([&] { return inside.load() == HostCount; }, 5s))
            allMet = false;
    };
    ASSERT_TRUE(Start(Options(stub)).Ok());
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    EXPECT_TRUE(allMet) << "only " << inside.load() << " probes ran at once";
}

// The spacing itself follows the steady clock, which this test does not step: it checks that a
// rate leaves every address probed and the run complete.
TEST_F(ProbeRun, RateStillProbesEveryAddressAndEnds) {
    // A /28 has 16 addresses, 14 of them hosts, and .3 is index 2.
    auto stub = Stub(HostsOf({3}));
    TScanOptions options = Options(stub);
    options.Probe.Rate = {2000};
    ASSERT_TRUE(Start(std::move(options), "10.9.8.0/28").Ok());
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    EXPECT_EQ(stub->Probed().size(), 14u);
    EXPECT_EQ(View.Count(C::ProbeResult), 14);
    EXPECT_EQ(InUse(), std::vector<std::size_t>{2});
    EXPECT_EQ(Session->Unprobed(), 0u);
}

TEST_F(ProbeRun, EngineGetsEveryAddressInOneCallAndItsReportsDriveTheRun) {
    auto engine = std::make_shared<TStubEngineService>(std::set<std::uint32_t>{});
    TScanOptions options = Options(engine);
    options.Probe.Rate = {30, std::chrono::seconds(5)};
    ASSERT_TRUE(Start(std::move(options), "10.9.8.0/23").Ok());
    ASSERT_EQ(engine->Runs, 1);
    ASSERT_EQ(engine->Addresses.size(), 510u);
    EXPECT_EQ(engine->Addresses.front(), Addr("10.9.8.1"));
    EXPECT_EQ(engine->Addresses.back(), Addr("10.9.9.254"));
    // Finds the first neighbours that are equal or out of order, so reaching the end proves both
    // order and uniqueness. FromWire is needed because wire-order values do not sort by address on
    // a little-endian machine.
    EXPECT_EQ(std::adjacent_find(engine->Addresses.begin(), engine->Addresses.end(),
                                 [](auto a, auto b) { return FromWire(a) >= FromWire(b); }),
              engine->Addresses.end())
        << "not strictly ascending";
    EXPECT_EQ(engine->Options.Rate, (TProbeRate{30, std::chrono::seconds(5)}));

    // The reports are made on another thread, as from an engine running on its own, and are joined
    // before the wait so both are in by then.
    std::thread([&] {
        engine->Sink(Addr("10.9.9.9"),
                     TProbeResult{TProbeOutcome::Answered, TMacAddress{2, 0, 0, 0, 0, 9}});
        TProbeResult broken{TProbeOutcome::Failed, std::nullopt};
        broken.Error = "engine lost its socket";
        engine->Sink(Addr("10.9.8.255"), broken);
    }).join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Count(C::ProbeResult) == 2; }))
        << "the engine's reports did not arrive";
    EXPECT_EQ(View.Indices(C::ProbeResult), (std::vector<std::size_t>{264, 254}));
    // Results alone do not end an engine's run, however many come; that takes Done.
    EXPECT_FALSE(Session->ProbeRunOver());
    EXPECT_FALSE(*engine->Stopped);

    std::thread([&] { engine->Done(); }).join();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    EXPECT_EQ(InUse(), std::vector<std::size_t>{264});
    // 510 less the one that answered. The 508 addresses without a report count as unprobed, and
    // the reason shown is that of the one that failed.
    EXPECT_EQ(Session->Unprobed(), 509u); // the broken one and those never reported
    EXPECT_EQ(Session->UnprobedReason(), "engine lost its socket");
    EXPECT_TRUE(*engine->Stopped) << "the engine's run was kept after its end";
    EXPECT_TRUE(engine->Probed().empty());
}

// Regression: the session kept only the engine's run handle, so the service it had opened went
// at once while its engine still ran.
TEST_F(ProbeRun, EngineServiceLivesUntilItsRunEnds) {
    std::weak_ptr<TStubEngineService> opened;
    TScanOptions options = Options(nullptr);
    options.OpenService = [&](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
        auto engine = std::make_shared<TStubEngineService>(std::set<std::uint32_t>{});
        opened = engine;
        return std::shared_ptr<IArpService>(engine);
    };
    ASSERT_TRUE(Start(std::move(options)).Ok()); // the opener keeps no reference
    // Only a copy of Done leaves the if. A shared pointer kept beyond it would hold the service
    // alive and the final wait could not succeed.
    std::function<void()> done;
    if (auto engine = opened.lock())
        done = engine->Done;
    ASSERT_TRUE(done) << "the service went while its engine runs";
    std::thread(done).join();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    EXPECT_TRUE(ProcessEventsUntil([&] { return opened.expired(); }))
        << "the service outlived its run";
}

} // namespace

namespace {

// A paced run gives its engine the addresses the history has seen in use on the same network,
// so that they get every try; an unpaced one needs none, and a missing history is not made.
struct TEvidenceRow {
    // Recorded says whether a history file exists before the run, and Likely lists the addresses
    // the engine should then be given.
    const char* Name;
    TProbeRate Rate;
    bool Recorded;
    std::vector<std::string> Likely;
};

// GoogleTest calls this to print a row, which would otherwise show up as raw bytes.
void PrintTo(const TEvidenceRow& row, std::ostream* out) {
    *out << row.Name;
}

class PacedRunEvidence : public ScanFixture, public testing::WithParamInterface<TEvidenceRow> {};

TEST_P(PacedRunEvidence, TheEngineGetsTheAddressesTheHistoryHasSeen) {
    const TEvidenceRow& row = GetParam();
    const std::string path = PathOf("history.sqlite3");
    if (row.Recorded) {
        auto open = TScanHistory::Open(path);
        ASSERT_TRUE(open) << open.Reason();
        TRunRecord run{"stub network", 1000, {}};
        run.InUse = {{5, TMacAddress{2, 0, 0, 0, 0, 5}}, {9, TMacAddress{2, 0, 0, 0, 0, 9}}};
        ASSERT_TRUE(open->History->Record(run));
    }
    auto engine = std::make_shared<TStubEngineService>(std::set<std::uint32_t>{});
    TScanOptions options = Options(engine);
    options.Probe.Rate = row.Rate;
    options.HistoryPath = path;
    ASSERT_TRUE(Start(std::move(options), "10.9.8.0/24").Ok());
    std::vector<std::uint32_t> likely;
    for (const std::string& address : row.Likely)
        likely.push_back(Addr(address));
    // No events are pumped first, since the engine receives its options during Start.
    EXPECT_EQ(engine->Options.Likely, likely);
    // Looking for evidence must not create the file: it exists afterwards only if the test wrote
    // it.
    EXPECT_EQ(std::filesystem::exists(path), row.Recorded);
}

// The second row has a history but no rate, the third a rate but no history; each alone must leave
// the list empty.
INSTANTIATE_TEST_SUITE_P(
    ProbeRun, PacedRunEvidence,
    testing::Values(TEvidenceRow{"Paced", {12}, true, {"10.9.8.5", "10.9.8.9"}},
                    TEvidenceRow{"Unpaced", {}, true, {}},
                    TEvidenceRow{"PacedWithoutAHistory", {12}, false, {}}),
    RowName);

} // namespace
