#pragma once

#include "scan/NetworkTarget.h"
#include "scan/ScanSession.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// The scan sessions of one run, one per target, each with its own engine, results and history.
// They are made here alone, from one set of options: whatever their engines share (the probe
// options; a pacing budget over every interface of the run) reaches each of them from here.
class TNetworkScans {
public:
    // viewOf(i): the view of target i's session. options: what every session takes, each on its
    // target's interface.
    TNetworkScans(std::span<const TNetworkTarget> targets, const TScanOptions& options,
                  const std::function<IScanView&(std::size_t)>& viewOf);

    // Starts every session, one right after the other; each one's outcome, in the targets'
    // order. One that did not start leaves the others running.
    std::vector<TResult<void>> Start();

    std::size_t Count() const { return FSessions.size(); }
    TScanSession& operator[](std::size_t i) { return *FSessions[i]; }
    const TScanSession& operator[](std::size_t i) const { return *FSessions[i]; }

private:
    std::vector<std::unique_ptr<TScanSession>> FSessions;
};
