#include "platform/net/AddressCheck.h"

#include "platform/net/ArpReplyListener.h"
#include "platform/net/PacketArpService.h"

namespace {

class TAddressCheckService : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;
    TProbeMethod Method() const override { return TProbeMethod::Fast; }

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) override {
        std::string error;
        const auto listener = TArpReplyListener::Open(link.Index, error);
        if (!listener)
            return {TProbeOutcome::Failed, std::nullopt, error};
        const TArpFrameBytes probe = BuildArpProbe(*link.Mac, address);
        // The holder answers with the address as its sender, like any reply.
        TArpReplyListener::TExpectation reply(*listener, address);
        const auto start = std::chrono::steady_clock::now();
        bool anySent = false;
        for (int i = 1; i <= AddressCheckTimings::ProbeCount; ++i) {
            anySent |= listener->SendBroadcast(probe.data(), probe.size());
            if (auto mac = reply.WaitUntil(start + i * AddressCheckTimings::ProbeInterval))
                return {TProbeOutcome::Answered, mac};
        }
        if (!anySent)
            return {TProbeOutcome::Failed, std::nullopt, "no probe could be sent"};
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
    auto interfaces = TNetInterfaces::Snapshot(failed.Error);
    if (!interfaces)
        return failed;
    TAddressCheckService service(std::move(*interfaces));
    const TProbeResult result = service.Probe(address);
    if (result.Outcome == TProbeOutcome::NotAnswered && !service.InterfaceFor(address))
        return {TProbeOutcome::Failed, std::nullopt,
                "the address lies on no directly connected subnet (nothing was sent)"};
    return result;
}
