// One request to one station, over the replay wire and its clock.
#include "platform/net/StationProbe.h"

#include "ReplayLink.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Host .5 answers every request for it this long after it.
std::shared_ptr<TReplayWire> HostFiveAnswers(std::chrono::milliseconds delay) {
    auto wire = std::make_shared<TReplayWire>();
    wire->Respond = [delay](std::uint32_t target, int) -> std::vector<TRecorded> {
        if (target == Ip("10.77.0.5"))
            return {{Reply(Mac(5), "10.77.0.5"), false, delay}};
        return {};
    };
    return wire;
}

TProbeResult Probe(const std::shared_ptr<TReplayWire>& wire, const char* address) {
    TProbeResult result;
    // Declared outside the callback so that it can be joined below: destroying a thread that is
    // still joinable ends the process.
    std::thread probe;
    wire->Drive(1, [&] {
        probe = std::thread([&] {
            result =
                ProbeStation(ReplayInterface(), Ip(address), Mac(5), ReplayOpener(wire), *wire);
            wire->Finished();
        });
    });
    // The result is written on the probe's thread, so it may be read only after this join.
    probe.join();
    return result;
}

// 900 ms is answered here and 1100 ms is not in the next test, so the probe's window ends
// somewhere between the two.
TEST(StationProbe, OneRequestToTheStationAloneAndItsAnswer) {
    auto wire = HostFiveAnswers(900ms);
    const TProbeResult result = Probe(wire, "10.77.0.5");
    EXPECT_EQ(result.Outcome, TProbeOutcome::Answered);
    EXPECT_EQ(result.Mac, Mac(5));
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 1);
    EXPECT_EQ(wire->Stations(), std::vector<TMacAddress>{Mac(5)});
}

TEST(StationProbe, NoAnswerWithinTheWindowIsNone) {
    auto wire = HostFiveAnswers(1100ms);
    EXPECT_EQ(Probe(wire, "10.77.0.5").Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 1);
}

TEST(StationProbe, ALinkThatCannotOpenFailsWithTheReason) {
    // An opener that fails before there is a link. The outcome carries its error as text, the name
    // given here followed by the system's words for EPERM.
    const auto refused = [](unsigned) -> TResult<std::unique_ptr<IArpLink>> {
        return SystemError("packet socket", EPERM);
    };
    const TProbeResult result = ProbeStation(ReplayInterface(), Ip("10.77.0.5"), Mac(5), refused);
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(result.Error, "packet socket: Operation not permitted");
}

} // namespace
