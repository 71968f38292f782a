/*
 * Decides what each heard address and MAC pair means, from the address's current holder and how
 * long ago that holder spoke. Heard and Rescanned both pass their pairs to Take, which first asks
 * Track for room and then updates the entry in FAddresses. Steady time measures the gaps, wall
 * time only stamps the events. There is no lock, so calls must not overlap.
 */
#include "scan/WatchTracker.h"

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
    }
    return "?";
}

TWatchClock SystemWatchClock() {
    return [] {
        return TWatchInstant{std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
    };
}

TWatchTracker::TWatchTracker(TScanTarget target, TVendorOf vendorOf, TWatchClock clock)
    : FTarget(std::move(target)), FVendorOf(std::move(vendorOf)), FClock(std::move(clock)) {
}

void TWatchTracker::Start(const std::vector<TWatchHost>& inUse) {
    const TWatchInstant now = FClock();
    for (const TWatchHost& host : inUse) {
        // The entry below takes its holder from Macs.front(), which needs at least one MAC.
        if (host.Macs.empty() || !FTarget.IndexOf(host.Address))
            continue;
        for (const TMacAddress& mac : host.Macs)
            if (Track(host.Address, mac))
                FKnown.insert(mac);
        TAddress& entry = FAddresses[host.Address];
        entry = {.InUse = true, .Mac = host.Macs.front(), .LastSeen = now.Steady};
        // Both claimants of the scan's conflict are the address's: either speaking up later
        // is the address going back and forth.
        if (host.Macs.size() > 1)
            entry.Rival = entry.Previous = host.Macs[1], entry.RivalSeen = now.Steady;
    }
}

void TWatchTracker::AddKnown(const std::vector<TMacAddress>& macs) {
    FKnown.insert(macs.begin(), macs.end());
}

// Room for the MAC and the address, or false with the drop counted.
bool TWatchTracker::Track(std::uint32_t address, const TMacAddress& mac) {
    // What is already tracked needs no new room, so its packets still count when the bound is
    // reached. Neither container is ever pruned.
    const bool macRoom = FSeen.contains(mac) || FSeen.size() < WatchLimits::MaxTracked;
    const bool addressRoom =
        FAddresses.contains(address) || FAddresses.size() < WatchLimits::MaxTracked;
    if (!macRoom || !addressRoom) {
        ++FDropped;
        FDroppingPending = !FDroppingSaid;
        return false;
    }
    FSeen.insert(mac);
    return true;
}

// After the first notice, FDroppingSaid keeps Track from raising another; drops are still counted.
bool TWatchTracker::TakeDroppingNotice() {
    if (!FDroppingPending)
        return false;
    FDroppingPending = false;
    FDroppingSaid = true;
    return true;
}

std::vector<TWatchEvent> TWatchTracker::Heard(std::uint32_t address, const TMacAddress& mac) {
    std::vector<TWatchEvent> events;
    if (!FTarget.IndexOf(address))
        return events;
    if (auto event = Take(address, mac, FClock()))
        events.push_back(std::move(*event));
    return events;
}

std::optional<TWatchEvent> TWatchTracker::Take(std::uint32_t address, const TMacAddress& mac,
                                               const TWatchInstant& now) {
    if (!Track(address, mac))
        return std::nullopt;
    TAddress& entry = FAddresses[address];
    // An address that went silent starts afresh: its return is New even with the same MAC, and its
    // earlier Previous is forgotten.
    if (!entry.InUse) {
        entry = {.InUse = true, .Mac = mac, .LastSeen = now.Steady};
        return Event(TWatchEventKind::New, address, mac, std::nullopt, now);
    }
    if (mac == entry.Mac) {
        entry.LastSeen = now.Steady;
        return std::nullopt;
    }
    // Say A holds the address and last spoke at 0 s. B at 3 s is a Conflict and A stays the
    // holder; B at 6 s, with A still silent, is Changed and B takes over. A at 11 s is then a
    // FlipFlop, being Previous.
    if (now.Steady - entry.LastSeen <= WatchLimits::ConflictWindow) {
        // Said once while the address stays contested, however many claim it: a flood of
        // forged senders on one address is one event.
        const bool contested =
            entry.Rival && now.Steady - entry.RivalSeen <= WatchLimits::ConflictWindow;
        // Refreshed even when nothing is reported, but only after contested was worked out. Rival
        // claims at 1, 4 and 7 s give one event while the holder keeps speaking; one at 12 s,
        // after a gap of 5 s, gives another.
        entry.RivalSeen = now.Steady;
        if (contested)
            return std::nullopt;
        entry.Rival = mac;
        return Event(TWatchEventKind::Conflict, address, mac, entry.Mac, now);
    }
    const TWatchEventKind kind =
        entry.Previous == mac ? TWatchEventKind::FlipFlop : TWatchEventKind::Changed;
    const TMacAddress before = entry.Mac;
    entry = {.InUse = true, .Mac = mac, .LastSeen = now.Steady, .Previous = before};
    return Event(kind, address, mac, before, now);
}

void TWatchTracker::LinkDown() {
    // A repeated LinkDown keeps the first moment, so the whole outage is counted.
    if (!FDownSince)
        FDownSince = FClock().Steady;
}

void TWatchTracker::LinkUp() {
    if (!FDownSince)
        return;
    // Holder heard at 10 s, link down from 12 to 72 s: LastSeen moves by 60 to 70 s, so another
    // MAC at 73 s is a Conflict, not a change.
    const auto deaf = FClock().Steady - *FDownSince;
    FDownSince.reset();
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
        // Noted even when the host has no MAC, or it would be reported Gone below.
        answered.insert(host.Address);
        for (const TMacAddress& mac : host.Macs)
            if (auto event = Take(host.Address, mac, now))
                events.push_back(std::move(*event));
    }
    for (auto& [address, entry] : FAddresses) {
        if (!entry.InUse || answered.contains(address))
            continue;
        // The entry itself stays, so the address is reported Gone once, not at every rescan.
        entry.InUse = false;
        entry.Rival.reset();
        events.push_back(Event(TWatchEventKind::Gone, address, entry.Mac, std::nullopt, now));
    }
    return events;
}

// Known is judged at this moment: MACs that AddKnown brings later do not alter events already
// made. Hearing a MAC does not make it known.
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
