// The fast path from recorded frames: the real reply listener and probe schedule over a
// replay wire instead of a packet socket.
#include "ReplayLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

void PrintTo(TProbeOutcome outcome, std::ostream* out) {
    *out << (outcome == TProbeOutcome::Answered      ? "Answered"
             : outcome == TProbeOutcome::NotAnswered ? "NotAnswered"
                                                     : "Failed");
}

namespace {

using namespace std::chrono_literals;

std::future<TProbeResult> ProbeAsync(IArpService& service, const char* address) {
    return std::async(std::launch::async,
                      [&service, address] { return service.Probe(Ip(address)); });
}

// Host .5 answers the given request (counted from 1) only, with its own hardware address.
std::shared_ptr<TReplayWire> AnswersRequest(int answered) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [answered](std::uint32_t target, int nth) -> std::vector<TRecorded> {
        if (target == Ip("10.77.0.5") && nth == answered)
            return {{Reply(Mac(5), "10.77.0.5")}};
        return {};
    };
    return wire;
}

TEST(ArpReplay, SilentAddressGetsFourRequestsAndIsNotAnswered) {
    auto wire = AnswersRequest(0);
    auto service = ReplayService(wire);
    const TProbeResult result = service->Probe(Ip("10.77.0.9"));
    EXPECT_EQ(result.Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.9")), 4);
}

TEST(ArpReplay, AReplyToTheLastRequestCounts) {
    auto wire = AnswersRequest(4);
    auto service = ReplayService(wire);
    const TProbeResult result = service->Probe(Ip("10.77.0.5"));
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac(5));
}

TEST(ArpReplay, AReplyWellAfterTheLastRequestCounts) {
    auto wire = std::make_shared<TReplayWire>();
    std::promise<void> lastSent;
    wire->Respond = [&](std::uint32_t, int nth) {
        if (nth == 4)
            lastSent.set_value();
        return std::vector<TRecorded>{};
    };
    auto service = ReplayService(wire);
    auto probe = ProbeAsync(*service, "10.77.0.5");
    ASSERT_EQ(lastSent.get_future().wait_for(5s), std::future_status::ready);
    std::this_thread::sleep_for(300ms);
    wire->Push({{Reply(Mac(5), "10.77.0.5")}});
    const TProbeResult result = probe.get();
    ASSERT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac(5));
}

// A probe sends four requests, so the fifth for .5 comes after both probes wait for it,
// however late the second one starts.
TEST(ArpReplay, EveryWaiterForTheSenderGetsTheReplyAndNoOtherDoes) {
    auto wire = AnswersRequest(5);
    auto service = ReplayService(wire);
    auto first = ProbeAsync(*service, "10.77.0.5");
    auto second = ProbeAsync(*service, "10.77.0.5");
    auto other = ProbeAsync(*service, "10.77.0.6");
    EXPECT_EQ(first.get().Mac, Mac(5));
    EXPECT_EQ(second.get().Mac, Mac(5));
    EXPECT_EQ(other.get().Outcome, TProbeOutcome::NotAnswered);
}

// The address's owner answers every request; another device answers the third only: both
// are kept, the owner first, the repeats once.
TEST(ArpReplay, ASecondSenderInTheWindowIsAConflict) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [](std::uint32_t, int nth) {
        std::vector<TRecorded> replies{{Reply(Mac(5), "10.77.0.5")}};
        if (nth == 3)
            replies.push_back({Reply(Mac(0x55), "10.77.0.5")});
        return replies;
    };
    auto service = ReplayService(wire);
    const TProbeResult result = service->Probe(Ip("10.77.0.5"));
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
    auto service = ReplayService(wire);
    EXPECT_EQ(service->Probe(Ip("10.77.0.5")).Outcome, TProbeOutcome::NotAnswered);
}

TEST(ArpReplay, NothingSentIsAFailureWithItsReason) {
    auto wire = AnswersRequest(1);
    wire->SendFails = true;
    auto service = ReplayService(wire);
    const TProbeResult result = service->Probe(Ip("10.77.0.5"));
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
    auto first = ProbeAsync(*service, "10.77.0.5");
    auto second = ProbeAsync(*service, "10.77.0.6");
    for (auto* probe : {&first, &second}) {
        const TProbeResult result = probe->get();
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_NE(result.Error.find(std::strerror(ENETDOWN)), std::string::npos) << result.Error;
    }
    broken = false;
    wire->Break(0);
    EXPECT_EQ(service->Probe(Ip("10.77.0.5")).Mac, Mac(5));
}

TEST(ArpReplay, ALinkThatCannotOpenFailsTheProbeWithTheReason) {
    TPacketArpService service(ReplayInterfaces(),
                              [](unsigned, std::string& error) -> std::unique_ptr<IArpLink> {
                                  error = "packet socket: Operation not permitted";
                                  return nullptr;
                              });
    const TProbeResult result = service.Probe(Ip("10.77.0.5"));
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(result.Error, "packet socket: Operation not permitted");
}

} // namespace
