#pragma once

#include "platform/net/ProbeRate.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The ARP requests of one run, counted wherever they go: at most the rate's requests in any
// window of its length, over every engine that shares the budget (several links behind one
// switch port share its count). Safe to use from several threads at once.
class TRequestBudget {
public:
    using TTime = std::chrono::steady_clock::time_point;

    explicit TRequestBudget(TProbeRate rate) : FRate(rate) {}

    // Counts one request at now and says true when the window has room for it; false, and
    // nothing counted, otherwise. A paced rate is required.
    bool TryTake(TTime now);
    // The earliest time, now or later, at which TryTake may count one more.
    TTime NextAt(TTime now) const;
    const TProbeRate& Rate() const { return FRate; }

private:
    TTime::duration Span() const;

    const TProbeRate FRate;
    mutable std::mutex FLock;
    // The times of the latest requests counted, at most the rate's number, as a ring: once it
    // is full, FOldest is the earliest of them. It grows only as far as a window fills.
    std::vector<TTime> FTaken;
    std::size_t FOldest = 0;
};

// The one budget a run's engines share for rate: none for an unpaced rate, which counts nothing.
std::shared_ptr<TRequestBudget> RunBudget(TProbeRate rate);
