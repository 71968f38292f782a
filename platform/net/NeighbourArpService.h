#pragma once

#include "platform/net/ArpServiceBase.h"

// Needs no privilege: an empty UDP datagram to the on-link address makes the kernel resolve
// it, and the neighbour entry's outcome is read back over rtnetlink.
class TNeighbourArpService : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;

    // True when the rtnetlink and UDP sockets this method needs can be opened.
    static bool Available(std::string& errorText);

    TProbeMethod Method() const override { return TProbeMethod::Unprivileged; }

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) override;
};
