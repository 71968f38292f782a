/*
 * Tests the check for whether an IPv4 address is already in use on the link. One test parses a
 * built ARP probe back and compares its fields. The others run CheckAddressOn over a replay wire,
 * where a row's Device function turns each request packet into the frames that come back, and
 * compare the outcome.
 */
#include "platform/net/AddressCheck.h"
#include "ReplayLink.h"
#include "tests/RowName.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

TEST(BuildArpProbe, SenderAddressIsZero) {
    const TMacAddress mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const auto frame = BuildArpProbe(mac, inet_addr("10.0.0.7"));
    const auto packet = ParseArpPacket(frame);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Op, ArpProtocol::OpRequest);
    EXPECT_EQ(packet->SenderMac, mac);
    EXPECT_EQ(packet->SenderIp, 0u);
    EXPECT_EQ(packet->TargetIp, inet_addr("10.0.0.7"));
    EXPECT_EQ(packet->TargetMac, TMacAddress{});
}

namespace {

// A device at .5 that answers only as the row says, and what the check makes of it.
struct TCheckCase {
    const char* Name;
    std::function<std::vector<TRecorded>(const TArpPacket&)> Device;
    TProbeOutcome Expected;
};

void PrintTo(const TCheckCase& row, std::ostream* out) {
    *out << row.Name;
}

const TMacAddress Device5 = Mac(5);

std::vector<TRecorded> ForFive(const TArpPacket& request, bool fromAnyone) {
    if (request.TargetIp != Ip("10.77.0.5") || (!fromAnyone && request.SenderIp == 0))
        return {};
    return {{Reply(Device5, "10.77.0.5")}};
}

class AddressCheckDevice : public testing::TestWithParam<TCheckCase> {};

// The check used to ask with sender 0.0.0.0 only and to count replies only: a device that
// ignores such senders, or one that only announces itself, was called free.
TEST_P(AddressCheckDevice, AnythingTheAddressSendsMeansInUse) {
    auto wire = std::make_shared<TReplayWire>();
    wire->RespondToPacket = GetParam().Device;
    TProbeResult result;
    // Declared outside the callback so that it can be joined after Drive returns; result is read
    // only after that join.
    std::thread check;
    wire->Drive(1, [&] {
        check = std::thread([&] {
            result = CheckAddressOn(ReplayInterfaces(), Ip("10.77.0.5"), ReplayOpener(wire), *wire);
            wire->Finished();
        });
    });
    check.join();
    EXPECT_EQ(result.Outcome, GetParam().Expected) << result.Error;
    if (GetParam().Expected == TProbeOutcome::Answered) {
        EXPECT_EQ(result.Mac, Device5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressCheckDevice,
    testing::Values(TCheckCase{"AnswersEveryRequest",
                               [](const TArpPacket& r) { return ForFive(r, true); },
                               TProbeOutcome::Answered},
                    TCheckCase{"IgnoresSenderZero",
                               [](const TArpPacket& r) { return ForFive(r, false); },
                               TProbeOutcome::Answered},
                    TCheckCase{"OnlyAnnouncesItself",
                               [](const TArpPacket& r) -> std::vector<TRecorded> {
                                   if (r.TargetIp != Ip("10.77.0.5"))
                                       return {};
                                   // Operation 1 is an ARP request, here with .5 as both sender
                                   // and target: an announcement, not a reply, yet it must count
                                   // as use.
                                   return {{ArpFrame(1, Device5, "10.77.0.5", "10.77.0.5")}};
                               },
                               TProbeOutcome::Answered},
                    TCheckCase{"AnotherAddressAnswers",
                               [](const TArpPacket&) -> std::vector<TRecorded> {
                                   // Sent whatever address was asked for; its sender is .6, so it
                                   // says nothing about .5.
                                   return {{Reply(Mac(6), "10.77.0.6")}};
                               },
                               TProbeOutcome::NotAnswered},
                    TCheckCase{"Silent", [](const TArpPacket&) { return std::vector<TRecorded>{}; },
                               TProbeOutcome::NotAnswered}),
    RowName);

TEST(AddressCheck, OwnAddressIsInUseAndAnOffLinkOneIsNotChecked) {
    auto wire = std::make_shared<TReplayWire>();
    EXPECT_EQ(
        CheckAddressOn(ReplayInterfaces(), Ip("10.77.0.250"), ReplayOpener(wire), *wire).Outcome,
        TProbeOutcome::Answered);
    const TProbeResult offLink =
        CheckAddressOn(ReplayInterfaces(), Ip("10.78.0.5"), ReplayOpener(wire), *wire);
    // An address outside the interface's network ends as Failed, not NotAnswered, so it can't pass
    // for a free one.
    EXPECT_EQ(offLink.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(wire->Requests(Ip("10.78.0.5")), 0);
}

} // namespace
