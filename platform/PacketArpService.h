#pragma once

#include "platform/ArpServiceBase.h"

// ARP requests of our own on a packet socket (needs CAP_NET_RAW). Each probe owns a socket
// whose kernel filter passes only replies from its target, so the 254 concurrent probes share
// no state and each sleeps until its own reply or its deadline.
class TPacketArpService : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;

    // True when this process may open a packet socket; otherwise errorText says why.
    static bool Available(std::string& errorText);

    TProbeMethod Method() const override { return TProbeMethod::Fast; }

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) override;
};
