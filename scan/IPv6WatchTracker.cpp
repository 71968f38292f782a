/*
 * Keeps the list of MACs heard for each address and reports a pair only when it is first added;
 * Know fills the same lists silently, so it belongs before Heard.
 */
#include "scan/IPv6WatchTracker.h"

#include <algorithm>

void TIPv6WatchTracker::Know(const std::vector<TIPv6Sighting>& sightings) {
    for (const TIPv6Sighting& sighting : sightings) {
        auto& holders = FHolders[sighting.Address];
        if (std::find(holders.begin(), holders.end(), sighting.Mac) == holders.end())
            holders.push_back(sighting.Mac);
    }
}

std::vector<TWatchEvent> TIPv6WatchTracker::Heard(const TIPv6Sighting& sighting,
                                                  std::chrono::system_clock::time_point time) {
    // An unseen address gets an empty list here, which is what tells New from Conflict below.
    auto& holders = FHolders[sighting.Address];
    if (std::find(holders.begin(), holders.end(), sighting.Mac) != holders.end())
        return {};
    TWatchEvent event;
    event.Kind = holders.empty() ? TWatchEventKind::New : TWatchEventKind::Conflict;
    event.Time = time;
    event.Address6 = sighting.Address;
    event.Mac = sighting.Mac;
    // This is the first holder, not the latest: after A and B, a claim by C names A.
    if (!holders.empty())
        event.PreviousMac = holders.front();
    event.Known = std::any_of(FHolders.begin(), FHolders.end(), [&](const auto& entry) {
        return entry.first != sighting.Address &&
               std::find(entry.second.begin(), entry.second.end(), sighting.Mac) !=
                   entry.second.end();
    });
    // Added last, because an earlier insertion would turn each New into a Conflict.
    holders.push_back(sighting.Mac);
    return {event};
}
