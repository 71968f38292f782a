#include "ScanFixture.h"
#include "tests/RowName.h"

#include <atomic>
#include <optional>
#include <thread>

namespace {

using C = TViewCall;

using ScanSession = ScanFixture;

// Runs the history knows for the network; none when it cannot be read.
std::optional<int> RecordedRuns(const std::string& path, const std::string& network) {
    // Opens the file through a handle of its own, so it sees what was really stored and not what
    // the session holds in memory. A network without a record also gives none.
    auto open = TScanHistory::Open(path);
    if (!open)
        return std::nullopt;
    const auto memory = open->History->Recall(network);
    return memory ? std::optional(memory->Runs) : std::nullopt;
}

TEST_F(ScanSession, HistoryThatCannotBeOpenedIsAFailureAndTheRunStillFinishes) {
    TScanOptions options = Options(Stub(HostsOf({5})));
    // The parent of this path is a regular file, so opening fails whatever rights the test runs
    // with.
    options.HistoryPath = WriteFile("plain", "a file, not a folder") + "/history.sqlite3";
    ASSERT_TRUE(Start(std::move(options)).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    DeliverPostedMessages();
    ASSERT_EQ(View.Failures.size(), 1u) << "told more or less than once";
    EXPECT_TRUE(View.Failures[0].starts_with("history: ")) << View.Failures[0];
    EXPECT_EQ(View.Count(C::Finished), 1);
    // A recall object exists even after the failure; it just says that the network is not known.
    ASSERT_NE(Session->Recall(), nullptr);
    EXPECT_FALSE(Session->Recall()->Known);
}

// The link went down during the run: the silent addresses are unknown, the answer stands, and
// a run with unknown addresses is not recorded.
TEST_F(ScanSession, ALinkLostDuringTheRunMakesTheSilentUnknownAndRecordsNothing) {
    auto stub = Stub(HostsOf({5}));
    stub->Lost = "stub0 has no carrier";
    TScanOptions options = Options(stub);
    options.HistoryPath = PathOf("history.sqlite3");
    options.NetworkKey = [](const TBlock24&, TProbeResults) { return std::string("lab"); };
    ASSERT_TRUE(Start(std::move(options)).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    DeliverPostedMessages();
    EXPECT_EQ(Session->Unprobed(), 253u);
    EXPECT_EQ(Session->UnprobedReason(), "stub0 has no carrier");
    EXPECT_TRUE(Session->Hosts()[4].InUse());
    EXPECT_EQ(RecordedRuns(PathOf("history.sqlite3"), "lab").value_or(0), 0);
}

struct TLastStepCase {
    const char* Name;
    bool NamesLast; // else the recall is the step held back
};

// ScanFixture is already a test fixture, so just the parameter interface is added.
class ScanSessionFinish : public ScanFixture, public testing::WithParamInterface<TLastStepCase> {};

// Whichever of the name pass and the recall ends last, Finished comes once, after both and
// after the run was recorded.
TEST_P(ScanSessionFinish, ComesOnceAfterNamesAndTheRecord) {
    const bool namesLast = GetParam().NamesLast;
    // Only one of the two steps is held back: the gate starts open when the names are to end last,
    // and closed when the recall is.
    TGate recall(/*open=*/namesLast);
    if (namesLast)
        Resolver->Gate = Addr("10.9.8.5");
    TScanOptions options = Options(Stub(HostsOf({5})));
    options.HistoryPath = PathOf("history.sqlite3");
    // The key is needed before the network can be recalled, so blocking here holds up the whole
    // recall.
    options.NetworkKey = [&](const TBlock24&, TProbeResults) {
        recall.Wait();
        return std::string("lab network");
    };
    std::optional<int> runsAtFinish;
    // The count is read inside the callback. Read after the wait, it could already be 1 even if
    // Finished had come too early.
    View.OnFinished = [&] {
        runsAtFinish = RecordedRuns(PathOf("history.sqlite3"), "lab network");
    };
    ASSERT_TRUE(Start(std::move(options)).Ok());

    // Waits for the step that is not held, so the zero count below is checked when just the other
    // one is missing.
    ASSERT_TRUE(Reaches(namesLast ? C::HistoryRecalled : C::NamesEnded));
    DeliverPostedMessages();
    EXPECT_EQ(View.Count(C::Finished), 0) << "finished before the step still under way";
    if (namesLast)
        Resolver->Open();
    else
        recall.Open();
    ASSERT_TRUE(Reaches(C::Finished));
    DeliverPostedMessages();

    EXPECT_EQ(View.Count(C::Finished), 1);
    EXPECT_EQ(View.Events.back().Call, C::Finished);
    EXPECT_EQ(View.Count(C::HistoryRecalled), 1);
    EXPECT_EQ(View.Count(C::NameFound), 1);
    EXPECT_EQ(runsAtFinish, 1) << "Finished came before the run was recorded";
    // The message is evaluated only on failure, when the list is not empty and front() is valid.
    EXPECT_TRUE(View.Failures.empty()) << View.Failures.front();
}

INSTANTIATE_TEST_SUITE_P(ScanSession, ScanSessionFinish,
                         testing::Values(TLastStepCase{"NamesEndLast", true},
                                         TLastStepCase{"RecallEndsLast", false}),
                         RowName);

// The session is gone before its workers: what they post is dropped, and nothing of the
// session is touched.
TEST_F(ScanSession, DestroyedWhileProbingDropsTheLateResults) {
    TGate gate(false);
    // A weak reference, so the test does not keep the service alive; it expires when the last
    // worker lets go.
    std::weak_ptr<IArpService> opened;
    TScanOptions options = Options(nullptr);
    options.OpenService = [&](const TArpServiceScope&) -> TResult<std::shared_ptr<IArpService>> {
        auto stub = Stub(HostsOf({1}));
        stub->OnProbe = [&](std::uint32_t) { gate.Wait(); };
        opened = stub;
        return std::shared_ptr<IArpService>(stub);
    };
    ASSERT_TRUE(Start(std::move(options)).Ok());
    // The session has to go before the gate opens, or the probe could still report to a living
    // session.
    Session.reset();
    gate.Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return opened.expired(); })) << "the workers did not end";
    DeliverPostedMessages();
    EXPECT_TRUE(View.Events.empty());
}

TEST_F(ScanSession, DestroyedWhileNamingAbandonsTheLookupsUnderWay) {
    Resolver->Gate = Addr("10.9.8.3");
    Devices->HoldUntilStop = true;
    ASSERT_TRUE(Start(Options(Stub(HostsOf({3, 7})))).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Resolver->WasAsked(Addr("10.9.8.3")); }))
        << "the name pass did not start";
    // Taken before the reset, because afterwards there is no session left to ask for its worker.
    const TThreadRef worker = Session->NameWorker();
    ASSERT_TRUE(worker);
    // Probing has already produced calls by now, so the test compares with this count and not with
    // zero.
    const std::size_t seen = View.Events.size();
    Session.reset();
    // The gated lookup is still blocked, and the pass ends all the same.
    ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); })) << "the name pass did not stop";
    ASSERT_TRUE(WaitUntil([&] { return Devices->SawStop(); }))
        << "the device questions were not told to stop";
    // Frees the blocked lookup, whose late answer must not reach the view.
    Resolver->Open();
    DeliverPostedMessages();
    EXPECT_EQ(View.Events.size(), seen);
}

TEST_F(ScanSession, DestroyedWhileRecallingDropsTheRecall) {
    TGate recall(false);
    std::atomic<bool> recalling{false};
    auto held = std::make_shared<int>(0); // kept by every copy of the key query
    const std::weak_ptr<int> workerCopy = held;
    TScanOptions options = Options(Stub({}));
    options.HistoryPath = PathOf("history.sqlite3");
    options.NetworkKey = [&recall, &recalling, held](const TBlock24&, TProbeResults) {
        recalling = true;
        recall.Wait();
        return std::string("lab network");
    };
    // Drops the test's own reference. With it still held, workerCopy could not expire and the wait
    // below would fail.
    held.reset();
    ASSERT_TRUE(Start(std::move(options)).Ok());
    // Makes sure the worker is inside the key query, so the session is destroyed during a recall
    // and not before it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return recalling.load(); })) << "no recall started";
    Session.reset();
    recall.Open();
    ASSERT_TRUE(WaitUntil([&] { return workerCopy.expired(); })) << "the recall did not end";
    DeliverPostedMessages();
    EXPECT_EQ(View.Count(C::HistoryRecalled), 0);
    EXPECT_EQ(View.Count(C::Finished), 0);
}

// lumvex-scan ends a run so on SIGINT: destroying it does not wait for the history write under
// way, and the write is finished all the same, with the end of the program waiting for it.
TEST_F(ScanSession, DestroyedDuringTheHistoryWriteTheWriteIsFinished) {
    auto gate = std::make_shared<TGate>(false);
    auto writing = std::make_shared<std::atomic<bool>>(false);
    TScanOptions options = Options(Stub(HostsOf({5})));
    options.HistoryPath = PathOf("history.sqlite3");
    options.NetworkKey = [](const TBlock24&, TProbeResults) { return std::string("lab network"); };
    options.HistoryHooks.BeforeCommit = [gate, writing] {
        *writing = true;
        gate->Wait();
    };
    ASSERT_TRUE(Start(std::move(options)).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return writing->load(); })) << "no write began";
    Session.reset();
    EXPECT_FALSE(TWorkers::WaitForRetired(std::chrono::steady_clock::now()))
        << "the held write did not keep the run's workers busy";
    gate->Open();
    ASSERT_TRUE(
        TWorkers::WaitForRetired(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_EQ(RecordedRuns(PathOf("history.sqlite3"), "lab network"), 1);
}

TEST_F(ScanSession, DestroyedDuringAnEngineRunStopsTheEngine) {
    auto engine = std::make_shared<TStubEngineService>(std::set<std::uint32_t>{});
    ASSERT_TRUE(Start(Options(engine)).Ok());
    Session.reset();
    // Needs no wait: the stub sets the flag in the deleter of the run's handle, which the session
    // drops as it is destroyed.
    EXPECT_TRUE(*engine->Stopped);
    // An engine that does not stop at once still reports: into a window that is gone.
    std::thread([&] {
        // The stub still holds both callbacks, and calls them from another thread as an engine
        // would. The join comes before delivery, so whatever they post is already queued.
        engine->Sink(Addr("10.9.8.1"), TProbeResult{TProbeOutcome::Answered, std::nullopt});
        engine->Done();
    }).join();
    DeliverPostedMessages();
    EXPECT_TRUE(View.Events.empty());
}

} // namespace
