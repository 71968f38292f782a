#include "platform/net/ArpServiceBase.h"

std::optional<TProbeResult> TArpServiceBase::AnswerWithoutProbe(std::uint32_t address,
                                                                const TNetInterface*& link) const {
    // The wire never answers a request for one's own address, yet the address is in use.
    if (const TNetInterface* owner = FInterfaces.OwnerOf(address))
        return TProbeResult{TProbeOutcome::Answered, owner->Mac};
    if ((link = FInterfaces.OnLinkInterfaceFor(address)))
        return std::nullopt;
    // Nothing may be sent there, so nothing is known of it; unknown is not free.
    TProbeResult unknown{TProbeOutcome::Failed, std::nullopt};
    unknown.Error = "not on a directly connected subnet: nothing sent";
    return unknown;
}

const TNetInterface* TArpServiceBase::OwnArpLinkOf(std::uint32_t address) const {
    const TNetInterface* owner = FInterfaces.OwnerOf(address);
    return owner && owner->Mac && !owner->NoArp && !owner->Loopback && owner->Index != 0 ? owner
                                                                                       : nullptr;
}

TProbeResult TArpServiceBase::Probe(std::uint32_t address) {
    const TNetInterface* link = nullptr;
    if (auto answer = AnswerWithoutProbe(address, link))
        return std::move(*answer);
    return ProbeOnLink(*link, address);
}

std::optional<std::string> TArpServiceBase::InterfaceFor(std::uint32_t address) const {
    if (const TNetInterface* link = FInterfaces.OnLinkInterfaceFor(address))
        return link->Name;
    return std::nullopt;
}
