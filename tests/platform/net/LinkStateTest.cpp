// Whether a run can send and hear on its link, from recorded link messages, and what the
// probe services and the address check make of a link that cannot.
#include "platform/net/LinkState.h"
#include "NeighbourReplay.h"
#include "ReplayLink.h"
#include "platform/net/AddressCheck.h"
#include "tests/RowName.h"

#include <linux/if.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using replay::Link;

// IFF_LOWER_UP is the flag that tells a carrier: the rows below with IFF_UP and IFF_RUNNING but
// without it count as having none.
const unsigned Running = IFF_UP | IFF_RUNNING | IFF_LOWER_UP;

struct TDownCase {
    const char* Name;
    replay::TLink Link;
    // The text shown to the user, or nullopt for a link that can be used.
    std::optional<std::string> Expected;
};

class LinkDown : public testing::TestWithParam<TDownCase> {};

TEST_P(LinkDown, IsSaidWithTheInterfaceAndWhy) {
    const auto reports = ParseLinkMessages(Link(GetParam().Link));
    // One recorded message must give exactly one report; asserted because front() on an empty list
    // is undefined.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(LinkDownReason(reports.front()), GetParam().Expected);
}

// The flags are judged before the operational state. SetDown lacks both IFF_UP and the carrier and
// is called down; CablePulled has the same operational state but is up, so the carrier is named.
// Only with all flags present does the operational state give the reason. Without a name the
// interface index stands in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkDown,
    testing::Values(
        TDownCase{"UpWithCarrier", {.Flags = Running, .OperState = IF_OPER_UP}, std::nullopt},
        // Virtual devices often never say more than unknown.
        TDownCase{"OperationalStateUnknown",
                  {.Flags = Running, .OperState = IF_OPER_UNKNOWN},
                  std::nullopt},
        TDownCase{"NoOperationalState", {.Flags = Running}, std::nullopt},
        TDownCase{"SetDown", {.Flags = IFF_BROADCAST, .OperState = IF_OPER_DOWN}, "eth0 is down"},
        // A veth whose peer is down: up, without a carrier.
        TDownCase{
            "CablePulled", {.Flags = IFF_UP, .OperState = IF_OPER_DOWN}, "eth0 has no carrier"},
        TDownCase{
            "RunningFlagWithoutCarrier", {.Flags = IFF_UP | IFF_RUNNING}, "eth0 has no carrier"},
        TDownCase{"LowerLayerDown",
                  {.Flags = Running, .OperState = IF_OPER_LOWERLAYERDOWN},
                  "eth0 is down (its lower layer is down)"},
        TDownCase{
            "Dormant", {.Flags = Running, .OperState = IF_OPER_DORMANT}, "eth0 is down (dormant)"},
        TDownCase{"NoName", {.Flags = IFF_UP, .Name = ""}, "interface 7 has no carrier"}),
    RowName);

struct TLostCase {
    const char* Name;
    replay::TLink Start;
    replay::TLink End;
    std::optional<std::string> Expected;
};

class LinkLost : public testing::TestWithParam<TLostCase> {};

// Compares two snapshots, one from the start of a run and one from its end.
TEST_P(LinkLost, OnlyALinkThatHeldAllAlongKeepsTheSilences) {
    const auto start = ParseLinkMessages(Link(GetParam().Start));
    const auto end = ParseLinkMessages(Link(GetParam().End));
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(LinkLostReason(start.front(), end.front()), GetParam().Expected);
}

// A pull and a return each count as a change, so 3 becomes 5 while the flags look the same at both
// ends; only the counter reveals the gap. When the link is still down at the end, its present
// state is the reason given, not the counter. Without a counter on either side no loss is claimed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLost,
    testing::Values(TLostCase{"Held",
                              {.Flags = Running, .CarrierChanges = 3},
                              {.Flags = Running, .CarrierChanges = 3},
                              std::nullopt},
                    TLostCase{"PulledAndPluggedBack",
                              {.Flags = Running, .CarrierChanges = 3},
                              {.Flags = Running, .CarrierChanges = 5},
                              "eth0 lost its carrier during the run (no carrier for a while)"},
                    TLostCase{"PulledAtTheEnd",
                              {.Flags = Running, .CarrierChanges = 3},
                              {.Flags = IFF_UP, .CarrierChanges = 4},
                              "eth0 has no carrier"},
                    TLostCase{"NoCounter", {.Flags = Running}, {.Flags = Running}, std::nullopt}),
    RowName);

// A reader that hands out the given states in turn, the last one from then on.
TLinkStateReader States(std::vector<TLinkReport> states) {
    // Shared, so that copies of the returned reader advance one common position. It also lets the
    // lambda, whose captures are const, count up.
    auto next = std::make_shared<std::size_t>(0);
    return [states = std::move(states), next](unsigned) -> TResult<TLinkReport> {
        // With {Up(2), Up(4)} the calls give Up(2), Up(4), Up(4) and so on. The list must not be
        // empty, or size() - 1 would wrap round and the index would point past the end. The
        // interface asked for is ignored.
        return states[std::min((*next)++, states.size() - 1)];
    };
}

TLinkReport NoCarrier() {
    // Set up by the administrator but without IFF_LOWER_UP, the state of a pulled cable.
    return {.IfIndex = 1, .Name = "eth0", .Flags = IFF_UP, .CarrierChanges = 1};
}
TLinkReport Up(std::uint32_t carrierChanges) {
    return {.IfIndex = 1, .Name = "eth0", .Flags = Running, .CarrierChanges = carrierChanges};
}

// The engine is never started on a link without a carrier: every address is unknown and no
// request goes; the service says so at the run's end too.
TEST(PacketServiceLink, NoCarrierFailsEveryAddressWithoutARequest) {
    auto wire = std::make_shared<TReplayWire>();
    auto service = ReplayService(wire);
    service->ReadLinksWith(States({NoCarrier()}));
    std::vector<TProbeResult> settled;
    int done = 0;
    // No wire is driven here: the checks right after this call require that both addresses are
    // settled and the end callback has run by the time StartRun returns.
    auto run = service->StartRun(
        std::vector{Ip("10.77.0.5"), Ip("10.77.0.6")}, {},
        [&](std::uint32_t, TProbeResult result) { settled.push_back(std::move(result)); },
        [&] { ++done; });
    // A run refused for its link still returns a handle; the failure is told through the results.
    ASSERT_TRUE(run);
    EXPECT_EQ(done, 1);
    ASSERT_EQ(settled.size(), 2u);
    for (const TProbeResult& result : settled) {
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_EQ(result.Error, "eth0 has no carrier");
    }
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), 0);
    EXPECT_EQ(service->LinkLost(), "eth0 has no carrier");
}

TEST(PacketServiceLink, ACarrierLostAndBackSinceTheFirstProbeIsTold) {
    auto wire = std::make_shared<TReplayWire>();
    auto service = ReplayService(wire);
    EXPECT_EQ(service->LinkLost(), std::nullopt) << "nothing asked yet";
    // One state for each reading: the start of the run, the first LinkLost call and the second. A
    // further reading anywhere in between would shift the states and break the last two
    // expectations.
    service->ReadLinksWith(States({Up(2), Up(2), Up(4)}));
    std::vector<TProbeResult> settled;
    TTestWorkers workers;
    std::shared_ptr<void> run;
    wire->Drive(1, [&] {
        run = service->StartRun(
            std::vector{Ip("10.77.0.9")}, {.StartWorker = workers.Starter()},
            [&](std::uint32_t, TProbeResult result) { settled.push_back(std::move(result)); },
            [&] { wire->Finished(); });
        ASSERT_TRUE(run);
    });
    run.reset();
    ASSERT_EQ(settled.size(), 1u);
    // The silence is an ordinary unanswered probe, as the link was up when the run began.
    EXPECT_EQ(settled.front().Outcome, TProbeOutcome::NotAnswered);
    EXPECT_EQ(service->LinkLost(), std::nullopt) << "the link held so far";
    EXPECT_EQ(service->LinkLost(), "eth0 lost its carrier during the run (no carrier for a while)");
}

struct TCheckLinkCase {
    const char* Name;
    std::vector<TLinkReport> States;  // before the check, after it
    std::optional<std::string> Error; // none: free
    // Requests expected on the wire for the checked address.
    int Requests;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a dump
// of its bytes.
void PrintTo(const TCheckLinkCase& row, std::ostream* out) {
    *out << row.Name;
}

class AddressCheckLink : public testing::TestWithParam<TCheckLinkCase> {};

// The check of a silent address on a link that could not carry it refuses, never "free".
TEST_P(AddressCheckLink, NeverCallsAnAddressFreeOnALinkThatCouldNotAsk) {
    auto wire = std::make_shared<TReplayWire>();
    TProbeResult result;
    std::thread check;
    wire->Drive(1, [&] {
        // The check gets a thread of its own, so the callback given to Drive returns at once while
        // the check is still waiting; Finished is called when it has its result.
        check = std::thread([&] {
            result = CheckAddressOn(ReplayInterfaces(), Ip("10.77.0.5"), ReplayOpener(wire), *wire,
                                    States(GetParam().States));
            wire->Finished();
        });
    });
    // The result is written by the other thread and may be read only after the join.
    check.join();
    if (GetParam().Error) {
        EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
        EXPECT_EQ(result.Error, *GetParam().Error);
    } else {
        // The error text is added to a failure message, as it would say why the check refused.
        EXPECT_EQ(result.Outcome, TProbeOutcome::NotAnswered) << result.Error;
    }
    // Tells a refusal before sending (0) from one found afterwards (6).
    EXPECT_EQ(wire->Requests(Ip("10.77.0.5")), GetParam().Requests);
}

// NoCarrier needs only one state, since the check refuses on the first reading. With the cable
// pulled and plugged back the first reading is good, so all 6 requests go out and only the second
// reading, 4 changes against 2, turns the silence into a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressCheckLink,
    testing::Values(TCheckLinkCase{"Held", {Up(2), Up(2)}, std::nullopt, 6},
                    TCheckLinkCase{
                        "NoCarrier", {NoCarrier()}, "eth0 has no carrier (nothing was sent)", 0},
                    TCheckLinkCase{"PulledAndPluggedBack",
                                   {Up(2), Up(4)},
                                   "eth0 lost its carrier during the run (no carrier for a while)",
                                   6}),
    RowName);

TEST(AddressCheckLink, AnInterfaceSetDownIsCalledDown) {
    auto wire = std::make_shared<TReplayWire>();
    TNetInterface link = ReplayInterface();
    // The reader still reports a working link, so the refusal must come from this field of the
    // interface list.
    link.Up = false;
    const TProbeResult result = CheckAddressOn(TNetInterfaces({link}), Ip("10.77.0.5"),
                                               ReplayOpener(wire), *wire, States({Up(1)}));
    EXPECT_EQ(result.Outcome, TProbeOutcome::Failed);
    EXPECT_EQ(result.Error, "eth0 is down (nothing was sent)");
}

} // namespace
