// The fast path from recorded frames: the real reply listener and probe schedule over a
// replay wire instead of a packet socket, on a clock that moves only when every probe waits.
#include "ReplayLink.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

void PrintTo(TProbeOutcome outcome, std::ostream* out) {
    *out << (outcome == TProbeOutcome::Answered      ? "Answered"
             : outcome == TProbeOutcome::NotAnswered ? "NotAnswered"
                                                     : "Failed");
}

namespace {

using namespace std::chrono_literals;

// Host .5 answers the given request (counted from 1) only, with its own hardware address,
// this long after it.
std::shared_ptr<TReplayWire> AnswersRequest(int answered, std::chrono::milliseconds delay = 1ms) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [answered, delay](std::uint32_t target, int nth) -> std::vector<TRecorded> {
        if (target == Ip("10.77.0.5") && nth == answered)
            return {{Reply(Mac(5), "10.77.0.5"), false, delay}};
        return {};
    };
    return wire;
}

TProbeResult ProbeOne(const std::shared_ptr<TReplayWire>& wire, const char* address) {
    auto service = ReplayService(wire);
    return wire->ProbeAll(*service, {address}).front();
}

TEST(ArpReplay, SilentAddressGetsFourRequestsAndIsNotAnswered) {
    auto wire = AnswersRequest(0);
    EXPECT_EQ(ProbeOne(wire, "10.77.0.9").Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.9")), 4);
}

TEST(ArpReplay, AReplyToTheLastRequestCounts) {
    const TProbeResult result = ProbeOne(AnswersRequest(4), "10.77.0.5");
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac(5));
}

// Only the last request reaches the host, which answers it late.
struct TLateReply {
    const char* Name;
    std::chrono::milliseconds Delay;
    TProbeOutcome Outcome;
};

void PrintTo(const TLateReply& row, std::ostream* out) {
    *out << row.Name;
}

class ArpReplayLate : public testing::TestWithParam<TLateReply> {};

TEST_P(ArpReplayLate, ALateReplyCountsWithinTheWindowOnly) {
    const TProbeResult result = ProbeOne(AnswersRequest(4, GetParam().Delay), "10.77.0.5");
    EXPECT_EQ(result.Outcome, GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(ArpReplay, ArpReplayLate,
                         testing::Values(TLateReply{"HalfASecond", 500ms, TProbeOutcome::Answered},
                                         TLateReply{"AfterTheRunEnds", 600ms,
                                                    TProbeOutcome::NotAnswered}),
                         RowName);

// Both probes of .5 wait when its one reply comes; the probe of .6, on the same listener,
// does not take it.
TEST(ArpReplay, EveryWaiterForTheSenderGetsTheReplyAndNoOtherDoes) {
    auto wire = AnswersRequest(1);
    auto service = ReplayService(wire);
    const auto results = wire->ProbeAll(*service, {"10.77.0.5", "10.77.0.5", "10.77.0.6"});
    EXPECT_EQ(results[0].Mac, Mac(5));
    EXPECT_EQ(results[1].Mac, Mac(5));
    EXPECT_EQ(results[2].Outcome, TProbeOutcome::NotAnswered);
}

// The address's owner answers every request; another device answers the third only: both
// are kept, the owner first, the repeats once.
TEST(ArpReplay, ASecondSenderInTheWindowIsAConflict) {
    auto wire = TwinAnswers(3, 2ms);
    const TProbeResult result = ProbeOne(wire, "10.77.0.5");
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac(5));
    EXPECT_EQ(result.OtherMacs, std::vector{Mac(0x55)});
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 4);
}

TEST(ArpReplay, OwnRepliesRequestsAndRuntsAreNoAnswer) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [](std::uint32_t, int nth) -> std::vector<TRecorded> {
        if (nth != 1)
            return {};
        TFrame runt = Reply(Mac(5), "10.77.0.5");
        runt.resize(27);
        return {{Reply(Mac(5), "10.77.0.5"), true},
                {ArpFrame(1, Mac(5), "10.77.0.5", "10.77.0.250")},
                {runt}};
    };
    EXPECT_EQ(ProbeOne(wire, "10.77.0.5").Outcome, TProbeOutcome::NotAnswered);
}

TEST(ArpReplay, NothingSentIsAFailureWithItsReason) {
    auto wire = AnswersRequest(1);
    wire->FailSends(ENOBUFS);
    const TProbeResult result = ProbeOne(wire, "10.77.0.5");
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_NE(result.Error.find(std::strerror(ENOBUFS)), std::string::npos) << result.Error;
}

// While the wire is broken (the interface went down) every probe fails with the reason,
// none is taken for free; once no probe waits on the dead listener a new one replaces it.
TEST(ArpReplay, ADeadListenerFailsItsProbesAndIsReplacedOnceIdle) {
    auto wire = std::make_shared<TReplayWire>();
    std::atomic<bool> broken{true};
    wire->Respond = [&](std::uint32_t target, int) -> std::vector<TRecorded> {
        if (broken)
            wire->Break(ENETDOWN);
        if (target == Ip("10.77.0.5"))
            return {{Reply(Mac(5), "10.77.0.5")}};
        return {};
    };
    auto service = ReplayService(wire);
    for (const TProbeResult& result : wire->ProbeAll(*service, {"10.77.0.5", "10.77.0.6"})) {
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_NE(result.Error.find(std::strerror(ENETDOWN)), std::string::npos) << result.Error;
    }
    broken = false;
    wire->Break(0);
    EXPECT_EQ(wire->ProbeAll(*service, {"10.77.0.5"}).front().Mac, Mac(5));
}

TEST(ArpReplay, ALinkThatCannotOpenFailsTheProbeWithTheReason) {
    TPacketArpService service(ReplayInterfaces(),
                              [](unsigned) -> TResult<std::unique_ptr<IArpLink>> {
                                  return SystemError("packet socket", EPERM);
                              });
    const TProbeResult result = service.Probe(Ip("10.77.0.5"), {});
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(result.Error, std::string("packet socket: ") + std::strerror(EPERM));
}

} // namespace
