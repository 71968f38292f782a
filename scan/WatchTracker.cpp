/*
 * Keeps track of which MAC holds each address of the target and turns what is heard or rescanned
 * into events. Both paths go through Take, which decides what a sighting means; only senders heard
 * also pass the flood checks. During a flood, events about unconfirmed addresses wait in a queue
 * and are later released or merely counted, so the owner must keep calling Flush and TakeSummary
 * while something waits. Intervals are measured on the steady clock, and the wall clock serves
 * only to date events and summaries.
 */
#include "scan/WatchTracker.h"

#include "platform/base/MacAddress.h"

#include <iterator>
#include <utility>

const char* WatchEventName(TWatchEventKind kind) {
    switch (kind) {
    case TWatchEventKind::New:
        return "new";
    case TWatchEventKind::Changed:
        return "changed";
    case TWatchEventKind::FlipFlop:
        return "flip-flop";
    case TWatchEventKind::Conflict:
        return "conflict";
    case TWatchEventKind::Gone:
        return "gone";
    case TWatchEventKind::Online:
        return "online";
    case TWatchEventKind::Offline:
        return "offline";
    case TWatchEventKind::Test:
        return "test";
    }
    return "?";
}

// Both clocks are read together: a step of the wall clock changes the date shown but none of the
// intervals.
TWatchClock SystemWatchClock() {
    return [] {
        return TWatchInstant{std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
    };
}

TWatchTracker::TWatchTracker(TScanTarget target, TVendorOf vendorOf, TWatchClock clock)
    : FTarget(std::move(target)), FVendorOf(std::move(vendorOf)), FClock(std::move(clock)) {
    FPeriodStart = FClock().Steady;
}

void TWatchTracker::Start(const std::vector<TWatchHost>& inUse) {
    const TWatchInstant now = FClock();
    for (const TWatchHost& host : inUse) {
        std::vector<TMacAddress> macs;
        for (const TMacAddress& mac : host.Macs)
            if (IsDeviceMac(mac) && macs.size() < WatchLimits::MaxScanMacs)
                macs.push_back(mac);
        // A host outside the target, or with no device MAC left, gets no entry; if heard later, an
        // address without one is New.
        if (macs.empty() || !FTarget.IndexOf(host.Address))
            continue;
        // Known MACs bypass the sender book, so the devices of the scan never count towards a
        // flood.
        FKnown.insert(macs.begin(), macs.end());
        TAddress& entry = FAddresses[host.Address];
        entry = {.InUse = true, .Confirmed = true, .Mac = macs.front(), .LastSeen = now.Steady};
        // Both claimants of the scan's conflict are the address's: either speaking up later
        // is the address going back and forth.
        if (macs.size() > 1)
            entry.Rival = entry.Previous = macs[1], entry.RivalSeen = now.Steady;
    }
}

void TWatchTracker::AddKnown(const std::vector<TMacAddress>& macs) {
    // Applies from now on: events made earlier keep the Known value they were given.
    FKnown.insert(macs.begin(), macs.end());
}

// The unconfirmed MAC's entry, now the most recently heard; a new one may forget the least
// recently heard.
TWatchTracker::TSender& TWatchTracker::Sender(const TMacAddress& mac,
                                              std::chrono::steady_clock::time_point now) {
    if (const auto found = FSenders.find(mac); found != FSenders.end()) {
        // Splicing moves the node without invalidating iterators, so the one stored in the
        // sender's entry stays good.
        FRecent.splice(FRecent.end(), FRecent, found->second.Recent);
        return found->second;
    }
    // Counts entries made, not distinct MACs: one that was forgotten and is heard again counts
    // anew.
    ++FPeriodMacs;
    if (Flooding()) {
        Summarise(now);
        ++FSummary.Macs;
    }
    // The map and the list hold the same MACs and must shrink together. A forgotten MAC also loses
    // its count of addresses.
    if (FSenders.size() >= WatchLimits::MaxUnconfirmedMacs) {
        FSenders.erase(FRecent.front());
        FRecent.pop_front();
    }
    FRecent.push_back(mac);
    return FSenders[mac] = {.Recent = std::prev(FRecent.end())};
}

void TWatchTracker::NextPeriod(std::chrono::steady_clock::time_point now) {
    const auto since = now - FPeriodStart;
    if (since < WatchLimits::FloodPeriod)
        return;
    // The old count matters only if it belongs to the period just before. A call 1.5 periods after
    // the start carries it over; after 2 or more, a whole period passed in silence and 0 is right.
    FPreviousMacs = since < 2 * WatchLimits::FloodPeriod ? FPeriodMacs : 0;
    FPeriodStart = now;
    FPeriodMacs = 0;
    FPeriodSaid = 0;
}

// Also the period after one with a flood, so that its end is not taken for calm at once.
bool TWatchTracker::Flooding() const {
    return FPeriodMacs > WatchLimits::FloodMacs || FPreviousMacs > WatchLimits::FloodMacs;
}

void TWatchTracker::Summarise(std::chrono::steady_clock::time_point now) {
    if (!FSummaryStart)
        FSummaryStart = now;
}

std::vector<TWatchEvent> TWatchTracker::Heard(std::uint32_t address, const TMacAddress& mac) {
    std::vector<TWatchEvent> events;
    if (!FTarget.IndexOf(address) || !IsDeviceMac(mac))
        return events;
    const TWatchInstant now = FClock();
    // The period is renewed first so that Release works with the right allowance, and Release runs
    // before the new sender is judged so that older events come out ahead of its own.
    NextPeriod(now.Steady);
    Release(now.Steady, events);
    const bool known = FKnown.contains(mac);
    TSender* sender = known ? nullptr : &Sender(mac, now.Steady);
    auto found = FAddresses.find(address);
    const bool taken = found != FAddresses.end() && found->second.InUse;
    // A MAC at its limit cannot claim another free address: the claim is only counted and the
    // address stays free. Addresses already in use are still judged, so a takeover or conflict is
    // not lost here.
    if (!taken && sender && sender->Addresses >= WatchLimits::MaxAddressesPerMac) {
        Summarise(now.Steady);
        ++FSummary.Events;
        return events;
    }
    if (found == FAddresses.end())
        found = FAddresses.emplace(address, TAddress{}).first;
    TAddress& entry = found->second;
    // Read before Take, which clears Confirmed when the holder changes. The old holder's standing
    // decides: a takeover of a confirmed address is told at once, even during a flood.
    const bool confirmed = known || entry.Confirmed;
    auto event = Take(entry, address, mac, now);
    if (!event)
        return events;
    if (!taken && sender)
        ++sender->Addresses;
    // A held event carries the address's claim count of this moment, from which Release tells how
    // many came while it waited.
    if (confirmed || !Flooding())
        events.push_back(std::move(*event));
    else
        FHeld.push_back({std::move(*event), now.Steady + WatchLimits::FloodHold, entry.Claims});
    return events;
}

// A waiting event is the flood's when other MACs claimed its address meanwhile, or when the
// flood has had its share of events said already.
void TWatchTracker::Release(std::chrono::steady_clock::time_point now,
                            std::vector<TWatchEvent>& events) {
    // Each event waits equally long and the steady clock does not go back, so the queue is in
    // order of Until and looking at the front is enough.
    while (!FHeld.empty() && FHeld.front().Until <= now) {
        THeld held = std::move(FHeld.front());
        FHeld.pop_front();
        // The lookup cannot fail, as addresses are never erased from the map, only marked as not
        // in use.
        const TAddress& entry = FAddresses.at(held.Event.Address);
        // Held at 4 claims and now at 9, the address saw 5 while the event waited; that difference
        // is held against CrowdClaims.
        if (entry.Claims - held.ClaimsAt >= WatchLimits::CrowdClaims ||
            FPeriodSaid >= WatchLimits::FloodEvents) {
            Summarise(now);
            ++FSummary.Events;
            continue;
        }
        ++FPeriodSaid;
        events.push_back(std::move(held.Event));
    }
}

std::vector<TWatchEvent> TWatchTracker::Flush() {
    std::vector<TWatchEvent> events;
    const auto now = FClock().Steady;
    NextPeriod(now);
    Release(now, events);
    return events;
}

std::optional<TWatchSummary> TWatchTracker::TakeSummary() {
    const TWatchInstant now = FClock();
    // The period runs from the first thing counted, not from the last summary, so a quiet watch
    // has none to give.
    if (!FSummaryStart || now.Steady - *FSummaryStart < WatchLimits::SummaryPeriod)
        return std::nullopt;
    TWatchSummary summary = std::exchange(FSummary, {});
    summary.Time = now.Wall;
    summary.Period = now.Steady - *FSummaryStart;
    FSummaryStart.reset();
    return summary;
}

// Decides what one sighting means. An unused address gives New; the holder itself only renews its
// time. Another MAC within ConflictWindow of the holder's last word is a conflict and does not
// take the address over; after a longer silence it becomes the holder. The entry is updated in
// each of these cases, so call this once per sighting.
std::optional<TWatchEvent> TWatchTracker::Take(TAddress& entry, std::uint32_t address,
                                               const TMacAddress& mac, const TWatchInstant& now) {
    if (!entry.InUse) {
        entry.InUse = true;
        entry.Mac = mac;
        entry.LastSeen = now.Steady;
        // An address that comes back starts afresh: even its former MAC gives New, not FlipFlop.
        entry.Previous.reset();
        entry.Rival.reset();
        return Event(TWatchEventKind::New, address, mac, std::nullopt, now);
    }
    if (mac == entry.Mac) {
        entry.LastSeen = now.Steady;
        return std::nullopt;
    }
    if (mac != entry.Rival)
        ++entry.Claims;
    if (now.Steady - entry.LastSeen <= WatchLimits::ConflictWindow) {
        // Said once while the address stays contested, however many claim it: a flood of
        // forged senders on one address is one event.
        const bool contested =
            entry.Rival && now.Steady - entry.RivalSeen <= WatchLimits::ConflictWindow;
        // Renewed by silent claims too, after contested was worked out from the old value. While
        // the holder keeps speaking, claims at 0, 0.8 and 1.6 windows give one event, as no gap
        // exceeds a window.
        entry.RivalSeen = now.Steady;
        if (contested)
            return std::nullopt;
        entry.Rival = mac;
        return Event(TWatchEventKind::Conflict, address, mac, entry.Mac, now);
    }
    // Compared before Previous is overwritten. When B replaces A the event is Changed and Previous
    // becomes A; when A then returns, it is FlipFlop.
    const TWatchEventKind kind =
        entry.Previous == mac ? TWatchEventKind::FlipFlop : TWatchEventKind::Changed;
    const TMacAddress before = entry.Mac;
    entry.Mac = mac;
    entry.LastSeen = now.Steady;
    entry.Previous = before;
    entry.Rival.reset();
    // The confirmation belonged to the old holder; the new one earns its own by answering a
    // rescan.
    entry.Confirmed = false;
    return Event(kind, address, mac, before, now);
}

void TWatchTracker::LinkDown() {
    // A repeated report keeps the first time, so the whole outage is counted.
    if (!FDownSince)
        FDownSince = FClock().Steady;
}

void TWatchTracker::LinkUp() {
    if (!FDownSince)
        return;
    const auto deaf = FClock().Steady - *FDownSince;
    FDownSince.reset();
    // Time without a link is no silence of the device. A holder heard 2 s before an outage of 60 s
    // counts as heard 2 s ago when the link returns.
    for (auto& [address, entry] : FAddresses) {
        entry.LastSeen += deaf;
        entry.RivalSeen += deaf;
    }
}

std::vector<TWatchEvent> TWatchTracker::Rescanned(const std::vector<TWatchHost>& inUse) {
    const TWatchInstant now = FClock();
    std::vector<TWatchEvent> events;
    std::set<std::uint32_t> answered;
    for (const TWatchHost& host : inUse) {
        if (!FTarget.IndexOf(host.Address))
            continue;
        bool any = false;
        for (const TMacAddress& mac : host.Macs) {
            if (!IsDeviceMac(mac))
                continue;
            // Set only by a device MAC: a host that gave none counts as not answering and may be
            // reported Gone.
            any = true;
            TAddress& entry = FAddresses[host.Address];
            if (auto event = Take(entry, host.Address, mac, now))
                events.push_back(std::move(*event));
            // Only the MAC that now holds the address confirms it; an answer from a mere rival
            // does not.
            entry.Confirmed = entry.Confirmed || entry.Mac == mac;
        }
        if (any)
            answered.insert(host.Address);
    }
    for (auto& [address, entry] : FAddresses) {
        if (!entry.InUse || answered.contains(address))
            continue;
        // The entry is kept with its MAC, which the Gone event names, and held events still look
        // the address up.
        entry.InUse = false;
        entry.Confirmed = false;
        entry.Rival.reset();
        events.push_back(Event(TWatchEventKind::Gone, address, entry.Mac, std::nullopt, now));
    }
    return events;
}

// Vendor and Known are fixed when the event is made, so one that waits out a flood shows what was
// known when it was heard.
TWatchEvent TWatchTracker::Event(TWatchEventKind kind, std::uint32_t address,
                                 const TMacAddress& mac, const std::optional<TMacAddress>& previous,
                                 const TWatchInstant& now) const {
    return {.Kind = kind,
            .Time = now.Wall,
            .Address = address,
            .Mac = mac,
            .PreviousMac = previous,
            .Vendor = FVendorOf ? FVendorOf(mac) : std::nullopt,
            .Known = FKnown.contains(mac)};
}
