#include "platform/net/ArpServiceBase.h"

TProbeResult TArpServiceBase::Probe(std::uint32_t address) {
    // The wire never answers a request for one's own address, yet the address is in use.
    if (const TNetInterface* owner = FInterfaces.OwnerOf(address))
        return {TProbeOutcome::Answered, owner->Mac};
    if (const TNetInterface* link = FInterfaces.OnLinkInterfaceFor(address))
        return ProbeOnLink(*link, address);
    // Nothing may be sent there, so nothing is known of it; unknown is not free.
    TProbeResult unknown{TProbeOutcome::Failed, std::nullopt};
    unknown.Error = "not on a directly connected subnet: nothing sent";
    return unknown;
}

std::optional<std::string> TArpServiceBase::InterfaceFor(std::uint32_t address) const {
    if (const TNetInterface* link = FInterfaces.OnLinkInterfaceFor(address))
        return link->Name;
    return std::nullopt;
}
