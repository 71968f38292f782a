#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// One address settled: its place in the run and what the probe found.
struct TProbeEvent {
    std::size_t Index = 0;
    TProbeResult Result;
};

// Results of a run that the session has not taken yet, shared by whatever settles them (the
// engine's sink, or the run's per-address workers). An engine settles tens of thousands of
// addresses in a /16: one message per batch, not per address, keeps the queue of the UI thread
// (and the memory it holds) small.
class TProbeBatch {
public:
    // Adds a result; the first of a batch posts the batch to wnd (WM_CHECKIP_RESULT), and the
    // session takes everything added until it does at once.
    static void Add(const std::shared_ptr<TProbeBatch>& batch, HWND wnd, TProbeEvent event);
    std::vector<TProbeEvent> Take();

private:
    std::mutex FLock;
    std::vector<TProbeEvent> FPending; // under FLock
};
