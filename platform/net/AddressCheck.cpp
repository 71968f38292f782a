#include "platform/net/AddressCheck.h"

#include "platform/net/ArpConflict.h"
#include "platform/net/ArpReplyListener.h"
#include "platform/net/PacketArpService.h"
#include "platform/net/PacketLink.h"

namespace {

class TAddressCheckService : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;
    TProbeMethod Method() const override { return TProbeMethod::Fast; }

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) override {
        TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
        auto packetLink = OpenPacketLink(link.Index, failed.Error);
        const auto listener =
            packetLink
                ? TArpReplyListener::Start(std::move(packetLink), SteadyProbeClock(), failed.Error)
                : nullptr;
        if (!listener)
            return failed;
        const TArpFrameBytes probe = BuildArpProbe(*link.Mac, address);
        // The holder answers with the address as its sender, like any reply.
        TArpReplyListener::TExpectation reply(*listener, address);
        const auto start = listener->Clock().Now();
        bool anySent = false;
        for (int i = 1; i <= AddressCheckTimings::ProbeCount; ++i) {
            anySent |= listener->SendBroadcast(probe);
            if (!reply.WaitUntil(start + i * AddressCheckTimings::ProbeInterval, failed.Error))
                return failed;
            if (const auto macs = reply.Macs(); !macs.empty()) {
                TProbeResult answered{TProbeOutcome::Answered, macs.front()};
                answered.OtherMacs = ConflictingMacs(macs);
                return answered;
            }
        }
        if (!anySent) {
            failed.Error = "no probe could be sent";
            return failed;
        }
        return {TProbeOutcome::NotAnswered, std::nullopt};
    }
};

} // namespace

TArpFrameBytes BuildArpProbe(const TMacAddress& senderMac, std::uint32_t targetIp) {
    return BuildArpRequest(senderMac, 0, targetIp);
}

TProbeResult CheckAddress(std::uint32_t address) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    if (!TPacketArpService::Available(failed.Error)) {
        failed.Error = "the check needs the fast method (CAP_NET_RAW): " + failed.Error;
        return failed;
    }
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces) {
        failed.Error = interfaces.Reason();
        return failed;
    }
    TAddressCheckService service(std::move(*interfaces));
    const TProbeResult result = service.Probe(address);
    if (result.Outcome == TProbeOutcome::NotAnswered && !service.InterfaceFor(address))
        return {TProbeOutcome::Failed, std::nullopt,
                "the address lies on no directly connected subnet (nothing was sent)"};
    return result;
}
