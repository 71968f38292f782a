/*
 * Builds one scan session per target and starts them in order, keeping each outcome at its
 * target's position.
 */
#include "scan/NetworkScans.h"

TNetworkScans::TNetworkScans(std::span<const TNetworkTarget> targets, const TScanOptions& options,
                             const std::function<IScanView&(std::size_t)>& viewOf) {
    FSessions.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Each session gets its own copy, since the interface differs per target and the copy is
        // moved away.
        TScanOptions own = options;
        own.Interface = targets[i].Interface;
        FSessions.push_back(
            std::make_unique<TScanSession>(targets[i].Network, std::move(own), viewOf(i)));
    }
}

std::vector<TResult<void>> TNetworkScans::Start() {
    std::vector<TResult<void>> started;
    started.reserve(FSessions.size());
    for (const auto& session : FSessions)
        started.push_back(session->Start());
    return started;
}
