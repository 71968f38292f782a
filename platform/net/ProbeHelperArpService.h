#pragma once

#include "platform/net/ArpServiceBase.h"

#include <string>

// The fast method through the probe helper: each run on a link is one helper, which probes
// there with its own packet socket and engine and streams the results back; this process
// needs no capability. What needs no probe, and the links' state, this side tells itself.
class TProbeHelperArpService : public TArpEngineServiceBase {
public:
    TProbeHelperArpService(TNetInterfaces interfaces, std::string helperPath)
        : TArpEngineServiceBase(std::move(interfaces)), FHelperPath(std::move(helperPath)) {}

protected:
    // A helper of its own on one link, read by a worker of the run (options.StartWorker).
    TResult<std::shared_ptr<void>> StartOnLink(const TNetInterface& link,
                                               std::vector<std::uint32_t> targets,
                                               const TProbeRunOptions& options, TProbeSink sink,
                                               std::function<void()> partDone) override;
    // A helper for the one address, read on the calling thread until it answers or stop.
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                             const TWorkerStop& stop) override;

private:
    std::string FHelperPath;
};
