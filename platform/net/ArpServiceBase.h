#pragma once

#include "platform/net/ArpService.h"
#include "platform/net/LinkState.h"
#include "platform/net/NetInterfaces.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The rules both probe methods share: this machine's own addresses answer without a probe,
// and an address on no directly connected subnet gets nothing sent to it at all (and no
// answer: it is unknown, not free).
class TArpServiceBase : public IArpService {
public:
    explicit TArpServiceBase(TNetInterfaces interfaces) : FInterfaces(std::move(interfaces)) {}

    TProbeResult Probe(std::uint32_t address, const TWorkerStop& stop) override;
    std::optional<std::string> InterfaceFor(std::uint32_t address) const override;
    std::optional<std::string> LinkLost() const override;

    // Reads each link's state before it is asked on (and LinkLost after); without a reader,
    // as for recorded frames, the links are taken as up. OpenArpService gives the kernel's.
    void ReadLinksWith(TLinkStateReader read) { FReadLink = std::move(read); }

protected:
    // The answer that needs no probe (this machine's own address, or one on no directly
    // connected subnet); otherwise none, with link set to the interface to ask on.
    std::optional<TProbeResult> AnswerWithoutProbe(std::uint32_t address,
                                                   const TNetInterface*& link) const;

    // The ARP-capable interface that carries the address as its own, if any.
    const TNetInterface* OwnArpLinkOf(std::uint32_t address) const;

    // Why nothing can be sent or heard on link now; none when it can. The first reading of a
    // link is the state its run started from.
    std::optional<std::string> LinkDown(const TNetInterface& link);

    // Only called for an address on the directly connected subnet of link; stop is the
    // caller's (the run of the worker it runs on).
    virtual TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                                     const TWorkerStop& stop) = 0;

    // Starts what probes targets on link; it calls partDone once after its last sink call.
    // The reason when it cannot start: nothing was sent there.
    using TLinkRunStarter = std::function<TResult<std::shared_ptr<void>>(
        const TNetInterface& link, std::vector<std::uint32_t> targets, TProbeSink sink,
        std::function<void()> partDone)>;
    // The run of StartRun on one starter per link: the addresses that need no probe settle at
    // once, the others are asked on their links, and done comes after every link's part.
    std::shared_ptr<void> StartRunOnLinks(const std::vector<std::uint32_t>& addresses,
                                          TProbeSink sink, std::function<void()> done,
                                          const TLinkRunStarter& start);

private:
    TNetInterfaces FInterfaces;
    TLinkStateReader FReadLink;
    mutable std::mutex FLinkLock;
    std::map<unsigned, TLinkReport> FLinksAtStart; // under FLinkLock
};

// The fast method's services: ARP requests of our own, one engine per link, which probes many
// addresses at once (StartRun).
class TArpEngineServiceBase : public TArpServiceBase {
public:
    using TArpServiceBase::TArpServiceBase;
    TProbeMethod Method() const override { return TProbeMethod::Fast; }
    bool HasEngine() const override { return true; }
    std::shared_ptr<void> StartRun(std::vector<std::uint32_t> addresses,
                                   const TProbeRunOptions& options, TProbeSink sink,
                                   std::function<void()> done) final;

protected:
    // The run's part on one link, as StartRunOnLinks starts it.
    virtual TResult<std::shared_ptr<void>> StartOnLink(const TNetInterface& link,
                                                       std::vector<std::uint32_t> targets,
                                                       const TProbeRunOptions& options,
                                                       TProbeSink sink,
                                                       std::function<void()> partDone) = 0;
};
