#include "platform/net/RequestBudget.h"

#include "platform/net/ArpTimings.h"

#include <algorithm>

// A request is counted just before it is sent and reaches the wire a moment later; a window
// this much longer than the rate's keeps that moment, whatever it is, on the safe side.
TRequestBudget::TTime::duration TRequestBudget::Span() const {
    return FRate.Window + ArpTimings::BudgetMargin;
}

bool TRequestBudget::TryTake(TTime now) {
    std::lock_guard guard(FLock);
    const std::size_t most = static_cast<std::size_t>(FRate.Requests);
    if (FTaken.size() < most) {
        // Counted in order even when another thread read its clock a moment before this one.
        FTaken.push_back(FTaken.empty() ? now : std::max(now, FTaken.back()));
        return true;
    }
    if (most == 0 || now < FTaken[FOldest] + Span())
        return false;
    const TTime newest = FTaken[(FOldest + most - 1) % most];
    FTaken[FOldest] = std::max(now, newest);
    FOldest = (FOldest + 1) % most;
    return true;
}

TRequestBudget::TTime TRequestBudget::NextAt(TTime now) const {
    std::lock_guard guard(FLock);
    if (FTaken.size() < static_cast<std::size_t>(FRate.Requests))
        return now;
    if (FRate.Requests == 0)
        return TTime::max();
    return std::max(now, FTaken[FOldest] + Span());
}

std::shared_ptr<TRequestBudget> RunBudget(TProbeRate rate) {
    return rate.Paced() ? std::make_shared<TRequestBudget>(rate) : nullptr;
}
