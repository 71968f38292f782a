#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/NetInterfaces.h"

// The rules both probe methods share: this machine's own addresses answer without a probe,
// and an address on no directly connected subnet gets nothing sent to it at all (and no
// answer: it is unknown, not free).
class TArpServiceBase : public IArpService {
public:
    explicit TArpServiceBase(TNetInterfaces interfaces) : FInterfaces(std::move(interfaces)) {}

    TProbeResult Probe(std::uint32_t address) override;
    std::optional<std::string> InterfaceFor(std::uint32_t address) const override;

protected:
    // The answer that needs no probe (this machine's own address, or one on no directly
    // connected subnet); otherwise none, with link set to the interface to ask on.
    std::optional<TProbeResult> AnswerWithoutProbe(std::uint32_t address,
                                                   const TNetInterface*& link) const;

    // The ARP-capable interface that carries the address as its own, if any.
    const TNetInterface* OwnArpLinkOf(std::uint32_t address) const;

    // Only called for an address on the directly connected subnet of link.
    virtual TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) = 0;

private:
    TNetInterfaces FInterfaces;
};
