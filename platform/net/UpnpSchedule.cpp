#include "platform/net/UpnpSchedule.h"

TUpnpSearches::TUpnpSearches(const std::vector<std::uint32_t>& addresses, TClock::time_point start)
    : FWaiting(addresses.begin(), addresses.end()), FNext(start) {
}

std::vector<std::uint32_t> TUpnpSearches::Due(TClock::time_point now, const TAnswered& answered) {
    std::vector<std::uint32_t> due;
    if (now < FNext)
        return due;
    while (!FWaiting.empty() && due.size() < UpnpPace::SearchBatch) {
        const std::uint32_t address = FWaiting.front();
        FWaiting.pop_front();
        if (answered(address))
            continue;
        due.push_back(address);
        if (!FAgain)
            FSearched.push_back(address);
    }
    // A batch that was due late does not make the next one come sooner.
    if (!due.empty())
        FNext = now + UpnpPace::SearchSlice;
    return due;
}

void TUpnpSearches::Again(const TAnswered& answered) {
    if (FAgain)
        return;
    FAgain = true;
    for (const std::uint32_t address : FSearched)
        if (!answered(address))
            FWaiting.push_back(address);
    FSearched.clear();
}

std::optional<TUpnpSearches::TClock::time_point> TUpnpSearches::NextAt() const {
    if (FWaiting.empty())
        return std::nullopt;
    return FNext;
}

std::optional<THttpTarget> TUpnpFetchQueue::Next() {
    if (FUnderWay >= FMost || FWaiting.empty())
        return std::nullopt;
    THttpTarget target = std::move(FWaiting.front());
    FWaiting.pop_front();
    ++FUnderWay;
    return target;
}

void TUpnpFetchQueue::Ended() {
    if (FUnderWay > 0)
        --FUnderWay;
}
