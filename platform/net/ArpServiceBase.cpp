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
    const TNetInterface* down = FInterfaces.DownInterfaceFor(address);
    unknown.Error = down ? down->Name + " is down: nothing sent"
                         : "not on a directly connected subnet: nothing sent";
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
    if (auto down = LinkDown(*link)) // a request it drops unsent says nothing
        return {TProbeOutcome::Failed, std::nullopt, std::move(*down)};
    return ProbeOnLink(*link, address);
}

std::optional<std::string> TArpServiceBase::InterfaceFor(std::uint32_t address) const {
    if (const TNetInterface* link = FInterfaces.OnLinkInterfaceFor(address))
        return link->Name;
    return std::nullopt;
}

std::optional<std::string> TArpServiceBase::LinkDown(const TNetInterface& link) {
    if (!FReadLink)
        return std::nullopt;
    auto state = FReadLink(link.Index);
    if (!state)
        return "cannot tell whether " + link.Name + " is up: " + state.Reason();
    if (state->Name.empty())
        state->Name = link.Name;
    auto down = LinkDownReason(*state);
    std::lock_guard guard(FLinkLock);
    FLinksAtStart.try_emplace(link.Index, std::move(*state));
    return down;
}

std::optional<std::string> TArpServiceBase::LinkLost() const {
    std::lock_guard guard(FLinkLock);
    for (const auto& [index, start] : FLinksAtStart) {
        auto end = FReadLink(index);
        if (!end)
            return "cannot tell whether " + start.Name + " stayed up: " + end.Reason();
        if (auto lost = LinkLostReason(start, *end))
            return lost;
    }
    return std::nullopt;
}
