/*
 * Follows each listed device through its phases from sightings, passing time and probe answers,
 * and returns the events that result. Due moves a device whose grace is over to Confirming, and
 * from there Sighted, Unconfirmed or Postponed leads on. The two maps hold positions in FDevices,
 * which is filled in the constructor and neither reordered nor shortened later, so an index handed
 * out by Due stays valid.
 */
#include "scan/DeviceWatch.h"

#include <algorithm>

namespace {

// The phases in which a grace is running. Confirming waits for an answer instead and Offline for a
// sighting, so neither has a due time.
bool Waiting(const TDeviceState& device) {
    return device.Phase == TDeviceState::TPhase::Unseen ||
           device.Phase == TDeviceState::TPhase::Online;
}

} // namespace

TDeviceWatch::TDeviceWatch(std::vector<TWatchListEntry> entries) {
    for (TWatchListEntry& entry : entries) {
        TDeviceState device;
        device.Mac = entry.Mac;
        device.Address = entry.Address;
        // The move comes after the copies of Mac and Address, which later sightings overwrite
        // while Entry keeps what the list said.
        device.Entry = std::move(entry);
        // The size before push_back is this device's index. emplace doesn't replace, so of two
        // entries with the same MAC the first is the one found.
        if (device.Entry.Mac)
            FByMac.emplace(*device.Entry.Mac, FDevices.size());
        if (device.Entry.Address)
            FByAddress.emplace(*device.Entry.Address, FDevices.size());
        FDevices.push_back(std::move(device));
    }
}

void TDeviceWatch::Start(const std::vector<TWatchHost>& inUse, const TWatchInstant& now) {
    // Set before the sightings below, so that a device not found has its grace counted from now.
    for (TDeviceState& device : FDevices)
        device.Since = now.Steady;
    for (const TWatchHost& host : inUse)
        for (const TMacAddress& mac : host.Macs)
            Sighted(host.Address, mac, now); // no event: being there at the start is no change
}

std::vector<TWatchEvent> TDeviceWatch::Sighted(std::uint32_t address, const TMacAddress& mac,
                                               const TWatchInstant& now) {
    std::vector<TWatchEvent> events;
    for (const std::size_t index : Of(address, mac)) {
        TDeviceState& device = FDevices[index];
        device.Address = address;
        device.Mac = mac;
        device.Since = now.Steady;
        device.LastSeen = now.Wall;
        // Read before the phase changes. If MAC and address lead to the same device, Of gives its
        // index twice; the second round finds it up and adds no second event.
        const bool wasDown = !device.Up();
        device.Phase = TDeviceState::TPhase::Online;
        if (wasDown)
            events.push_back(EventOf(TWatchEventKind::Online, device, now));
    }
    return events;
}

TDeviceWatch::TDue TDeviceWatch::Due(const TWatchInstant& now) {
    TDue due;
    for (std::size_t i = 0; i < FDevices.size(); ++i) {
        TDeviceState& device = FDevices[i];
        // A grace ends at its exact instant: last seen at 100 s with 30 s of grace, a device is
        // due at 130 s.
        if (!Waiting(device) || now.Steady < device.Since + device.Entry.Grace)
            continue;
        if (device.Address) {
            // Leaving the waiting phases keeps the next call from asking for a second probe of the
            // same device.
            device.Phase = TDeviceState::TPhase::Confirming;
            due.Confirm.push_back(i);
        } else {
            device.Phase = TDeviceState::TPhase::Offline;
            due.Offline.push_back(EventOf(TWatchEventKind::Offline, device, now));
        }
    }
    return due;
}

std::vector<TWatchEvent> TDeviceWatch::Unconfirmed(std::size_t index, const TWatchInstant& now) {
    // An answer may come late: a sighting during the probe has already put the device back to
    // Online, and the failed probe must then not say it offline.
    if (index >= FDevices.size() || FDevices[index].Phase != TDeviceState::TPhase::Confirming)
        return {};
    FDevices[index].Phase = TDeviceState::TPhase::Offline;
    return {EventOf(TWatchEventKind::Offline, FDevices[index], now)};
}

void TDeviceWatch::Postponed(std::size_t index, const TWatchInstant& now) {
    if (index >= FDevices.size() || FDevices[index].Phase != TDeviceState::TPhase::Confirming)
        return;
    // Online even for a device that was never heard, since that phase runs a grace again; LastSeen
    // stays untouched, so its events still say it isn't known.
    FDevices[index].Phase = TDeviceState::TPhase::Online;
    FDevices[index].Since = now.Steady;
}

bool TDeviceWatch::Lists(std::uint32_t address, const TMacAddress& mac) const {
    return FByMac.contains(mac) || FByAddress.contains(address);
}

std::vector<std::size_t> TDeviceWatch::Of(std::uint32_t address, const TMacAddress& mac) const {
    std::vector<std::size_t> devices;
    if (const auto found = FByMac.find(mac); found != FByMac.end())
        devices.push_back(found->second);
    if (const auto found = FByAddress.find(address); found != FByAddress.end())
        devices.push_back(found->second);
    return devices;
}

std::optional<std::chrono::steady_clock::time_point> TDeviceWatch::NextDue() const {
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const TDeviceState& device : FDevices)
        if (Waiting(device))
            next = std::min(next.value_or(std::chrono::steady_clock::time_point::max()),
                            device.Since + device.Entry.Grace);
    return next;
}

TWatchEvent TDeviceWatch::EventOf(TWatchEventKind kind, const TDeviceState& device,
                                  const TWatchInstant& now) const {
    // Address 0 and a default MAC stand for values not known.
    return {.Kind = kind,
            .Time = now.Wall,
            .Address = device.Address.value_or(0),
            .Mac = device.Mac.value_or(TMacAddress{}),
            .Known = device.LastSeen.has_value(),
            .Device = device.Entry.Name};
}
