// The probe engine from recorded frames: its one thread, link and table over a replay wire, on
// a clock that moves only when the engine waits. Every run also checks that each target is
// settled exactly once and done comes once, after them (RunEngine).
#include "ReplayLink.h"
#include "platform/net/RequestBudget.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;

std::vector<std::uint32_t> Ips(std::initializer_list<const char*> addresses) {
    std::vector<std::uint32_t> ips;
    for (const char* address : addresses)
        ips.push_back(Ip(address));
    return ips;
}

// .5 answers every request at once, .7 only its second one, .6 nothing.
std::shared_ptr<TReplayWire> SmallLan() {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [](std::uint32_t target, int nth) -> std::vector<TRecorded> {
        if (target == Ip("10.77.0.5"))
            return {{Reply(Mac(5), "10.77.0.5")}};
        if (target == Ip("10.77.0.7") && nth == 2)
            return {{Reply(Mac(7), "10.77.0.7")}};
        return {};
    };
    return wire;
}

struct TRetries {
    const char* Name;
    int Rate;
    std::vector<std::uint32_t> Likely;
    int ToAnsweringFirst;  // requests to .5
    int ToSilent;          // requests to .6
    int ToAnsweringSecond; // requests to .7
};

void PrintTo(const TRetries& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineRetries : public testing::TestWithParam<TRetries> {};

TEST_P(PacketProbeEngineRetries, TriesUntilAnAnswerAndAtMostOneAfterIt) {
    auto wire = SmallLan();
    TProbeRunOptions options{{GetParam().Rate}};
    options.Likely = GetParam().Likely;
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5", "10.77.0.6", "10.77.0.7"}), options);
    ASSERT_EQ(run.Settled.size(), 3u);
    EXPECT_EQ(run.Of("10.77.0.5")->Mac, Mac(5));
    EXPECT_EQ(run.Of("10.77.0.6")->Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(run.Of("10.77.0.7")->Mac, Mac(7));
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), GetParam().ToAnsweringFirst);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.6")), GetParam().ToSilent);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.7")), GetParam().ToAnsweringSecond);
    EXPECT_EQ(run.FramesSent, wire->SendTimes().size());
}

// Unpaced, every silent address gets four tries, and every owner of an address one more
// broadcast after the first answer; with a rate, an answer ends the address's requests, and a
// silent address gets four only where the history knows a device.
INSTANTIATE_TEST_SUITE_P(
    PacketProbeEngine, PacketProbeEngineRetries,
    testing::Values(TRetries{"Unpaced", 0, {}, 2, 4, 3},
                    TRetries{"UnpacedKnownChangesNothing", 0, Ips({"10.77.0.6"}), 2, 4, 3},
                    TRetries{"Rate12", 12, {}, 1, 2, 2},
                    TRetries{"Rate12Known", 12, Ips({"10.77.0.6", "10.77.0.7"}), 1, 4, 2}),
    RowName);

// Only the last request reaches .5 (one the history knows, so it gets four with a rate too),
// which answers it this late; .6 shares the run, so with a rate .5's last request goes out
// seconds after the start.
struct TLateReply {
    const char* Name;
    int Rate;
    std::chrono::milliseconds Delay;
    TProbeOutcome Outcome;
};

void PrintTo(const TLateReply& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineLate : public testing::TestWithParam<TLateReply> {};

TEST_P(PacketProbeEngineLate, AReplyCountsUntilTheWindowAfterTheLastRequestCloses) {
    auto wire = std::make_shared<TReplayWire>();
    const auto delay = GetParam().Delay;
    wire->Respond = [delay](std::uint32_t target, int nth) -> std::vector<TRecorded> {
        if (target == Ip("10.77.0.5") && nth == 4)
            return {{Reply(Mac(5), "10.77.0.5"), false, delay}};
        return {};
    };
    TProbeRunOptions options{{GetParam().Rate}};
    options.Likely = Ips({"10.77.0.5"});
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5", "10.77.0.6"}), options);
    ASSERT_EQ(run.Settled.size(), 2u);
    EXPECT_EQ(run.Of("10.77.0.5")->Outcome, GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(
    PacketProbeEngine, PacketProbeEngineLate,
    testing::Values(TLateReply{"HalfASecond", 0, 500ms, TProbeOutcome::Answered},
                    TLateReply{"AfterTheWindow", 0, 520ms, TProbeOutcome::NotAnswered},
                    TLateReply{"HalfASecondPaced", 2, 500ms, TProbeOutcome::Answered},
                    TLateReply{"AfterTheWindowPaced", 2, 520ms, TProbeOutcome::NotAnswered}),
    RowName);

// The owner answers every request; a second device for the address lost the first one and
// answers the request that follows the owner's answer, late.
TEST(PacketProbeEngine, ASecondOwnerAnsweringTheRequestAfterTheAnswerIsAConflict) {
    auto wire = TwinAnswers(2, 300ms);
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5"}));
    ASSERT_EQ(run.Settled.size(), 1u);
    EXPECT_EQ(run.Of("10.77.0.5")->Mac, Mac(5));
    EXPECT_EQ(run.Of("10.77.0.5")->OtherMacs, std::vector{Mac(0x55)});
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 2);
}

// How late a second owner may answer and still show: an address in use waits the shorter
// window after its last request, unless its own first answer came that late too.
struct TSecondOwner {
    const char* Name;
    std::chrono::milliseconds OwnerDelay; // the owner answers only the first request
    std::chrono::milliseconds TwinDelay;  // the twin answers only the first request
    bool Conflict;
};

void PrintTo(const TSecondOwner& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineSecondOwner : public testing::TestWithParam<TSecondOwner> {};

TEST_P(PacketProbeEngineSecondOwner, ShowsWhileTheAddressesWindowIsOpen) {
    const TSecondOwner& row = GetParam();
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [&row](std::uint32_t, int request) -> std::vector<TRecorded> {
        if (request != 1)
            return {};
        return {{Reply(Mac(5), "10.77.0.5"), false, row.OwnerDelay},
                {Reply(Mac(0x55), "10.77.0.5"), false, row.TwinDelay}};
    };
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5"}));
    ASSERT_EQ(run.Settled.size(), 1u);
    EXPECT_EQ(run.Of("10.77.0.5")->Mac, Mac(5));
    EXPECT_EQ(run.Of("10.77.0.5")->OtherMacs.size(), row.Conflict ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(PacketProbeEngine, PacketProbeEngineSecondOwner,
                         testing::Values(TSecondOwner{"TwinAtOnce", 1ms, 2ms, true},
                                         TSecondOwner{"TwinThreeHundredMsLate", 1ms, 300ms, true},
                                         TSecondOwner{"TwinFourHundredMsLate", 1ms, 400ms, false},
                                         TSecondOwner{"BothFourHundredMsLate", 400ms, 401ms, true},
                                         TSecondOwner{"BothHalfASecondLate", 500ms, 505ms, true}),
                         RowName);

// The link fails as the second round goes out: the answer heard in the first stands, and the
// silent addresses are failed with the reason, not taken for free.
TEST(PacketProbeEngine, ADeadLinkFailsTheUnansweredAndKeepsTheAnswers) {
    auto wire = SmallLan();
    wire->Respond = [&wire, respond = wire->Respond](std::uint32_t target, int nth) {
        if (target == Ip("10.77.0.6") && nth == 2)
            wire->Break(ENETDOWN);
        return respond(target, nth);
    };
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5", "10.77.0.6", "10.77.0.7"}));
    ASSERT_EQ(run.Settled.size(), 3u);
    EXPECT_EQ(run.Of("10.77.0.5")->Mac, Mac(5));
    for (const char* silent : {"10.77.0.6", "10.77.0.7"}) {
        const TProbeResult& result = *run.Of(silent);
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed) << silent;
        EXPECT_NE(result.Error.find(std::strerror(ENETDOWN)), std::string::npos) << result.Error;
    }
}

// Sends that fail: a queue full for a while costs no try; a queue that never drains, or a
// link that takes no frame, fails the address with the reason instead of calling it free.
struct TSendFailure {
    const char* Name;
    int Error;
    int Count; // failed sends, -1 for every one
    TProbeOutcome Outcome;
    int Requests;
};

void PrintTo(const TSendFailure& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineSendFailure : public testing::TestWithParam<TSendFailure> {};

TEST_P(PacketProbeEngineSendFailure, AFullQueueCostsNoTryAndNothingSentIsAFailure) {
    const TSendFailure& row = GetParam();
    auto wire = std::make_shared<TReplayWire>();
    wire->FailSends(row.Error, row.Count);
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.6", "10.77.0.9"}));
    ASSERT_EQ(run.Settled.size(), 2u);
    for (const auto& [address, result] : run.Settled) {
        EXPECT_EQ(result.Outcome, row.Outcome) << DottedIPv4(address);
        EXPECT_EQ(wire->Requests(address), row.Requests) << DottedIPv4(address);
        if (row.Outcome == TProbeOutcome::Failed) {
            EXPECT_NE(result.Error.find(std::strerror(row.Error)), std::string::npos)
                << result.Error;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PacketProbeEngine, PacketProbeEngineSendFailure,
    testing::Values(TSendFailure{"QueueFullAWhile", EAGAIN, 40, TProbeOutcome::NotAnswered, 4},
                    TSendFailure{"QueueNeverDrains", ENOBUFS, -1, TProbeOutcome::Failed, 0},
                    TSendFailure{"LinkTakesNoFrame", ENETDOWN, -1, TProbeOutcome::Failed, 0}),
    RowName);

// Twenty silent addresses, paced, half of them known to the history: all 60 requests go out
// (four to each known one, two to each other), and no window of the rate's length holds more
// than its requests.
struct TPaced {
    const char* Name;
    TProbeRate Rate;
};

void PrintTo(const TPaced& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEnginePaced : public testing::TestWithParam<TPaced> {};

// The most requests of times within any window of length window that starts at a request.
std::size_t Busiest(const std::vector<IProbeClock::TTime>& times,
                    std::chrono::steady_clock::duration window) {
    std::size_t busiest = 0;
    for (const auto start : times)
        busiest =
            std::max<std::size_t>(busiest, std::count_if(times.begin(), times.end(), [&](auto t) {
                                      return t >= start && t < start + window;
                                  }));
    return busiest;
}

TEST_P(PacketProbeEnginePaced, TheRateBoundsEveryWindowAndKeepsEveryTry) {
    const TProbeRate rate = GetParam().Rate;
    auto wire = std::make_shared<TReplayWire>();
    std::vector<std::uint32_t> targets;
    for (int host = 1; host <= 20; ++host)
        targets.push_back(Ip(("10.77.0." + std::to_string(host)).c_str()));
    TProbeRunOptions options{rate};
    options.Likely.assign(targets.begin() + 10, targets.end());
    RunEngine(wire, targets, options);
    const auto times = wire->SendTimes();
    ASSERT_EQ(times.size(), 60u);
    EXPECT_EQ(Busiest(times, rate.Window), static_cast<std::size_t>(rate.Requests));
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(wire->Requests(targets[i]), i < 10 ? 2 : 4) << DottedIPv4(targets[i]);
}

INSTANTIATE_TEST_SUITE_P(PacketProbeEngine, PacketProbeEnginePaced,
                         testing::Values(TPaced{"TwelveASecond", {12, 1s}},
                                         TPaced{"ThirtyInFiveSeconds", {30, 5s}}),
                         RowName);

// A budget shared with another engine that has just spent it: this engine's first request
// waits until the window lets one more go, and its own stay within what is left.
TEST(PacketProbeEngine, ASharedBudgetCountsTheOtherEnginesRequests) {
    auto wire = std::make_shared<TReplayWire>();
    auto budget = std::make_shared<TRequestBudget>(TProbeRate{10, 1s});
    const auto start = wire->Now();
    for (int spent = 0; spent < 8; ++spent)
        ASSERT_TRUE(budget->TryTake(start));
    TProbeRunOptions options;
    options.Budget = budget;
    options.Likely = Ips({"10.77.0.5", "10.77.0.6"});
    RunEngine(wire, Ips({"10.77.0.5", "10.77.0.6"}), options);
    const auto times = wire->SendTimes();
    ASSERT_EQ(times.size(), 8u);
    EXPECT_EQ(std::count(times.begin(), times.end(), start), 2)
        << "only two of the ten were left in the first window";
    EXPECT_GE(times[2], start + 1s);
}

// Every host of a /16 but this machine's own, three of them answering.
TEST(PacketProbeEngine, AWholeSixteenBitSubnetRunsInOneTable) {
    const TNetInterface link = ReplayInterface("255.255.0.0");
    const auto answering = Ips({"10.77.0.1", "10.77.128.0", "10.77.255.254"});
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [&](std::uint32_t target, int) -> std::vector<TRecorded> {
        if (std::find(answering.begin(), answering.end(), target) == answering.end())
            return {};
        return {{ArpFrame(2, Mac(1), DottedIPv4(target).c_str(), "10.77.0.250")}};
    };
    std::vector<std::uint32_t> targets;
    for (std::uint32_t host = 1; host < 0xffff; ++host)
        if (const std::uint32_t address = htonl(ntohl(Ip("10.77.0.0")) + host);
            address != link.Address)
            targets.push_back(address);
    ASSERT_EQ(targets.size(), 65533u);
    const TEngineRun run = RunEngine(wire, targets, {}, link);
    const auto answered = std::count_if(run.Settled.begin(), run.Settled.end(), [](auto& entry) {
        return entry.second.Outcome == TProbeOutcome::Answered;
    });
    EXPECT_EQ(answered, 3);
    for (const std::uint32_t address : answering)
        EXPECT_EQ(run.Of(DottedIPv4(address).c_str())->Mac, Mac(1)) << DottedIPv4(address);
    EXPECT_EQ(run.FramesSent, 4u * 65530 + 2u * 3);
}

struct TRefusal {
    const char* Name;
    std::vector<const char*> Targets;
    const char* Reason; // a part of it
};

void PrintTo(const TRefusal& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineRefusal : public testing::TestWithParam<TRefusal> {};

TEST_P(PacketProbeEngineRefusal, ATargetOffTheSubnetIsRefusedBeforeAnythingOpens) {
    std::vector<std::uint32_t> targets;
    for (const char* target : GetParam().Targets)
        targets.push_back(Ip(target));
    int opened = 0;
    TTestWorkers workers;
    const auto engine = TPacketProbeEngine::Start(
        ReplayInterface(), targets, {.StartWorker = workers.Starter()},
        [](std::uint32_t, TProbeResult) {}, [] {},
        [&](unsigned) -> TResult<std::unique_ptr<IArpLink>> {
            ++opened;
            return Error("no link in this test");
        });
    ASSERT_FALSE(engine);
    EXPECT_NE(engine.Reason().find(GetParam().Reason), std::string::npos) << engine.Reason();
    EXPECT_EQ(opened, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PacketProbeEngine, PacketProbeEngineRefusal,
    testing::Values(TRefusal{"OtherSubnet", {"10.77.0.5", "10.78.0.5"}, "10.78.0.5"},
                    TRefusal{"BroadcastAddress", {"10.77.0.255"}, "10.77.0.255"},
                    TRefusal{"Twice", {"10.77.0.5", "10.77.0.6", "10.77.0.5"}, "twice"}),
    RowName);

TEST(PacketProbeEngine, ALinkThatCannotOpenIsAnErrorWithItsReason) {
    TTestWorkers workers;
    const auto engine = TPacketProbeEngine::Start(
        ReplayInterface(), Ips({"10.77.0.5"}), {.StartWorker = workers.Starter()},
        [](std::uint32_t, TProbeResult) {}, [] {},
        [](unsigned) -> TResult<std::unique_ptr<IArpLink>> {
            return SystemError("packet socket", EPERM);
        });
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.Err().Code, TErrorCode::System);
    EXPECT_EQ(engine.Err().Errno, EPERM);
    EXPECT_EQ(engine.Reason(), std::string("packet socket: ") + std::strerror(EPERM));
}

// The sink destroys the engine at the first result: nothing more is handed over, done
// included, and the destruction does not wait for its own thread.
TEST(PacketProbeEngine, DestroyedFromItsSinkItHandsOverNothingMore) {
    auto wire = SmallLan();
    TTestWorkers workers;
    std::unique_ptr<TPacketProbeEngine> engine;
    int calls = 0;
    wire->Drive(1, [&] {
        auto started = TPacketProbeEngine::Start(
            ReplayInterface(), Ips({"10.77.0.5", "10.77.0.6"}), {.StartWorker = workers.Starter()},
            [&](std::uint32_t, TProbeResult) {
                ++calls;
                engine.reset();
                wire->Finished();
            },
            [&] { ++calls; }, ReplayOpener(wire), *wire);
        if (!started) {
            ADD_FAILURE() << started.Reason();
            return wire->Finished();
        }
        engine = std::move(*started);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine, nullptr);
}

} // namespace

// The service's run: an off-link address is answered without a frame, the rest go to the
// engine (this machine's own address too, asked as the conflict probe asks), and done comes
// once, after every address.
TEST(PacketServiceRun, AnswersWithoutProbeWhereNoFrameMayGoAndProbesTheRest) {
    auto wire = SmallLan();
    auto service = ReplayService(wire);
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, TProbeResult>> settled;
    int done = 0;
    TTestWorkers workers;
    std::shared_ptr<void> run;
    ASSERT_TRUE(service->HasEngine());
    wire->Drive(1, [&] {
        run = service->StartRun(
            Ips({"10.77.0.250", "10.78.0.5", "10.77.0.5", "10.77.0.6"}),
            {.StartWorker = workers.Starter()},
            [&](std::uint32_t address, TProbeResult result) {
                std::lock_guard guard(lock);
                EXPECT_EQ(done, 0) << "settled after done: " << DottedIPv4(address);
                settled.emplace_back(address, std::move(result));
            },
            [&] {
                {
                    std::lock_guard guard(lock);
                    ++done;
                }
                wire->Finished();
            });
    });
    run.reset();
    std::lock_guard guard(lock);
    EXPECT_EQ(done, 1);
    ASSERT_EQ(settled.size(), 4u);
    std::map<std::uint32_t, TProbeResult> by(settled.begin(), settled.end());
    EXPECT_EQ(by[Ip("10.77.0.250")].Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(by[Ip("10.77.0.250")].Mac, Mac(0xfa));
    EXPECT_EQ(by[Ip("10.78.0.5")].Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(by[Ip("10.77.0.5")].Mac, Mac(5));
    EXPECT_EQ(by[Ip("10.77.0.6")].Outcome, TProbeOutcome::NotAnswered);
    EXPECT_TRUE(by[Ip("10.77.0.250")].OtherMacs.empty());
    EXPECT_EQ(wire->Requests(Ip("10.77.0.250")), 4);
    EXPECT_EQ(wire->Requests(Ip("10.78.0.5")), 0);
}

// Another device answering for this machine's own address went unseen: the address was
// answered from the interface list alone.
TEST(PacketProbeEngine, AnotherDeviceAnsweringForThisMachinesAddressIsAConflict) {
    auto wire = std::make_shared<TReplayWire>();
    std::vector<std::uint32_t> senders;
    wire->RespondToPacket = [&](const TArpPacket& request) -> std::vector<TRecorded> {
        senders.push_back(request.SenderIp);
        if (request.TargetIp != Ip("10.77.0.250"))
            return {};
        // Its own kernel's answer leaves as an outgoing frame; the intruder's comes in.
        return {{Reply(Mac(0xfa), "10.77.0.250"), true}, {Reply(Mac(9), "10.77.0.250")}};
    };
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.250"}));
    const TProbeResult* own = run.Of("10.77.0.250");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(own->Mac, Mac(0xfa));
    EXPECT_EQ(own->OtherMacs, std::vector<TMacAddress>{Mac(9)});
    // Asked as the conflict probe asks, so no neighbour learns a mapping from it.
    EXPECT_EQ(std::count(senders.begin(), senders.end(), 0u), static_cast<long>(senders.size()));
}

struct TOriginCase {
    const char* Name;
    TFrameOrigin Origin;
    bool Counts;
};

void PrintTo(const TOriginCase& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineOrigin : public testing::TestWithParam<TOriginCase> {};

// A reply tagged for another VLAN used to count: a free address shown in use.
TEST_P(PacketProbeEngineOrigin, OnlyRepliesForThisStationOnItsOwnLanCount) {
    auto wire = std::make_shared<TReplayWire>();
    const TFrameOrigin origin = GetParam().Origin;
    wire->Respond = [origin](std::uint32_t target, int) -> std::vector<TRecorded> {
        if (target != Ip("10.77.0.5"))
            return {};
        TRecorded reply{Reply(Mac(5), "10.77.0.5")};
        reply.Origin = origin;
        return {reply};
    };
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5"}));
    EXPECT_EQ(run.Of("10.77.0.5")->Outcome,
              GetParam().Counts ? TProbeOutcome::Answered : TProbeOutcome::NotAnswered);
}

INSTANTIATE_TEST_SUITE_P(
    PacketProbeEngine, PacketProbeEngineOrigin,
    testing::Values(TOriginCase{"Untagged", {}, true},
                    TOriginCase{"PriorityTagVid0", {.VlanId = 0}, true},
                    TOriginCase{"OtherVlan", {.VlanId = 5}, false},
                    TOriginCase{"OtherVlanMaxVid", {.VlanId = 4094}, false},
                    TOriginCase{"ForAnotherStation", {.OtherHost = true}, false},
                    TOriginCase{"SentByThisMachine", {.Outgoing = true}, false}),
    RowName);

// A device that answers no request but announces itself was missed by a scan (the --check
// heard it): any ARP packet from the address counts.
// Paced, another station asking for .6 during the run is evidence of a device there: .6 then
// gets every try, as one the history knows does; heard only after the sending has passed its
// next round, it keeps its two tries, and the run still ends.
struct TAskedFor {
    const char* Name;
    const char* HeardAfter; // the request whose answer is the question, and its number
    int Nth;
    std::vector<std::uint32_t> Likely;
    int ToAsked; // requests to .6
};

void PrintTo(const TAskedFor& row, std::ostream* out) {
    *out << row.Name;
}

class PacketProbeEngineAskedFor : public testing::TestWithParam<TAskedFor> {};

TEST_P(PacketProbeEngineAskedFor, PacedAnAddressAnotherStationAsksForGetsEveryTry) {
    const TAskedFor& row = GetParam();
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [&row](std::uint32_t target, int nth) -> std::vector<TRecorded> {
        if (target != Ip(row.HeardAfter) || nth != row.Nth)
            return {};
        return {{ArpFrame(1, Mac(9), "10.77.0.9", "10.77.0.6")}};
    };
    TProbeRunOptions options{{12}};
    options.Likely = row.Likely;
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.5", "10.77.0.6", "10.77.0.7"}), options);
    EXPECT_EQ(run.Settled.size(), 3u);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 2);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.6")), row.ToAsked);
}

INSTANTIATE_TEST_SUITE_P(PacketProbeEngine, PacketProbeEngineAskedFor,
                         testing::Values(TAskedFor{"DuringTheFirstRound", "10.77.0.5", 1, {}, 4},
                                         TAskedFor{"AfterItsNextRoundPassed", "10.77.0.7", 3,
                                                   Ips({"10.77.0.7"}), 2}),
                         RowName);

TEST(PacketProbeEngine, ADeviceThatOnlyAnnouncesItselfIsInUse) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [](std::uint32_t target, int) -> std::vector<TRecorded> {
        if (target != Ip("10.77.0.30"))
            return {};
        return {{ArpFrame(1, Mac(30), "10.77.0.30", "10.77.0.30")}};
    };
    const TEngineRun run = RunEngine(wire, Ips({"10.77.0.30", "10.77.0.31"}));
    EXPECT_EQ(run.Of("10.77.0.30")->Mac, Mac(30));
    EXPECT_EQ(run.Of("10.77.0.31")->Outcome, TProbeOutcome::NotAnswered);
}
