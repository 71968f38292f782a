#pragma once

#include "scan/WatchList.h"
#include "scan/WatchTracker.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// A device of the watch list as the watch knows it.
struct TDeviceState {
    enum class TPhase {
        Unseen,     // not heard since the start; its grace runs from the start
        Online,     // heard within its grace
        Confirming, // its grace is over and its last address is being asked
        Offline,    // said offline; online again at its next sighting
    };
    TWatchListEntry Entry;
    TPhase Phase = TPhase::Unseen;
    std::optional<TMacAddress> Mac;              // the entry's, or the last heard at its address
    std::optional<std::uint32_t> Address;        // the entry's, or where it was last heard
    std::chrono::steady_clock::time_point Since; // the last sighting, or the start
    std::optional<std::chrono::system_clock::time_point> LastSeen; // the last sighting
    bool Up() const { return Phase == TPhase::Online || Phase == TPhase::Confirming; }
};

// The devices of the watch list: online at a sighting, offline after a grace without one once
// one probe of the last address found no answer. A device that sleeps and wakes within its
// grace (a phone) says nothing. The clock is the caller's, so that a test can drive it.
class TDeviceWatch {
public:
    explicit TDeviceWatch(std::vector<TWatchListEntry> entries);

    // The first scan's findings: those found are online, without an event (nothing changed);
    // the others' grace begins.
    void Start(const std::vector<TWatchHost>& inUse, const TWatchInstant& now);
    // A sender heard, or an address answering a scan or a probe: online for a device unseen or
    // offline until now.
    std::vector<TWatchEvent> Sighted(std::uint32_t address, const TMacAddress& mac,
                                     const TWatchInstant& now);

    struct TDue {
        std::vector<std::size_t> Confirm; // devices whose last address is to be probed once
        std::vector<TWatchEvent> Offline; // those with no address to ask: offline at once
    };
    // The devices whose grace is over at now.
    TDue Due(const TWatchInstant& now);
    // The probe of a device to confirm found no answer (a sighting meanwhile has made it online
    // again): offline.
    std::vector<TWatchEvent> Unconfirmed(std::size_t index, const TWatchInstant& now);

    // The probe could not be made (the mechanism failed): the device is asked again after
    // another grace.
    void Postponed(std::size_t index, const TWatchInstant& now);
    // Whether a sender is a device of the list.
    bool Lists(std::uint32_t address, const TMacAddress& mac) const;
    // The devices a sender may be: the one of its MAC and the one of its address.
    std::vector<std::size_t> Of(std::uint32_t address, const TMacAddress& mac) const;

    // When the next grace ends; none while no device waits for one.
    std::optional<std::chrono::steady_clock::time_point> NextDue() const;
    const std::vector<TDeviceState>& Devices() const { return FDevices; }

private:
    TWatchEvent EventOf(TWatchEventKind kind, const TDeviceState& device,
                        const TWatchInstant& now) const;

    std::vector<TDeviceState> FDevices;
    std::map<TMacAddress, std::size_t> FByMac;
    std::map<std::uint32_t, std::size_t> FByAddress;
};
