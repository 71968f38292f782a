/*
 * Sightings, rescans and probe answers end in Deliver, which publishes the device states, hands
 * out the events and re-arms the single timer for the next due time. When the timer fires, Due has
 * the devices whose grace ended probed, and Answered later postpones or settles each one. FHeardOn
 * links the two halves: sightings write a device's network there, and Confirm reads it to choose
 * where to ask. Start has to come first, as sightings and rescans before it are dropped.
 */
#include "LumvexScanDevices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

TWatchDevices::TWatchDevices(std::vector<TWatchListEntry> entries, TProbeRate rate,
                             TDeliver deliver, TChanged changed, TRoute route)
    : FDevices(std::move(entries)), FDeliver(std::move(deliver)), FChanged(std::move(changed)),
      FRoute(std::move(route)), FRate(rate) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Due(); });
}

void TWatchDevices::Start(const std::vector<std::vector<TWatchHost>>& inUse) {
    FStarted = true;
    std::vector<TWatchHost> all;
    // Networks are walked in index order, so a device found on networks 0 and 2 is left with 2 as
    // the place it was last heard.
    for (std::size_t network = 0; network < inUse.size(); ++network)
        for (const TWatchHost& host : inUse[network]) {
            for (const TMacAddress& mac : host.Macs)
                HeardOn(network, host.Address, mac);
            all.push_back(host);
        }
    FDevices.Start(all, FClock());
    FChanged(FDevices.Devices());
    Schedule();
}

void TWatchDevices::Sighted(std::size_t network, std::uint32_t address, const TMacAddress& mac) {
    // An unlisted sender stops here and costs neither a metrics update nor a new timer.
    if (!FStarted || !FDevices.Lists(address, mac))
        return;
    HeardOn(network, address, mac);
    Deliver(FDevices.Sighted(address, mac, FClock()), network);
}

void TWatchDevices::Rescanned(std::size_t network, const std::vector<TWatchHost>& inUse) {
    if (!FStarted)
        return;
    // One instant serves the whole rescan, so its sightings all carry the same time.
    const TWatchInstant now = FClock();
    std::vector<TWatchEvent> events;
    for (const TWatchHost& host : inUse)
        for (const TMacAddress& mac : host.Macs) {
            HeardOn(network, host.Address, mac);
            for (TWatchEvent& event : FDevices.Sighted(host.Address, mac, now))
                events.push_back(std::move(event));
        }
    Deliver(events, network);
}

void TWatchDevices::HeardOn(std::size_t network, std::uint32_t address, const TMacAddress& mac) {
    for (const std::size_t index : FDevices.Of(address, mac))
        FHeardOn[index] = network;
}

std::optional<std::size_t> TWatchDevices::LastHeardOn(std::size_t index) const {
    const auto found = FHeardOn.find(index);
    return found == FHeardOn.end() ? std::nullopt : std::optional(found->second);
}

// The metrics first: an event's delivery writes them.
void TWatchDevices::Deliver(const std::vector<TWatchEvent>& events,
                            std::optional<std::size_t> network) {
    FChanged(FDevices.Devices());
    for (const TWatchEvent& event : events)
        FDeliver(event, network);
    Schedule();
}

// One timer, at the nearest end of a grace.
void TWatchDevices::Schedule() {
    const auto next = FDevices.NextDue();
    if (!next) {
        FTimer.stop();
        return;
    }
    // Rounded up, since a timer cut short would fire before the grace has ended: 1500.2 ms becomes
    // 1501.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - FClock().Steady);
    // A time already past becomes 0 and fires at once. The upper bound keeps the cast within int:
    // 30 days would be 2592000000 ms, too many for 32 bits. Waking early after a day is harmless,
    // because Due then passes through Deliver and schedules the rest.
    FTimer.start(static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 86400000)));
}

// Those with no address to ask were never heard: no network is theirs.
void TWatchDevices::Due() {
    const TWatchInstant now = FClock();
    auto due = FDevices.Due(now);
    // A device that cannot be asked now is postponed, not reported offline without a probe.
    for (const std::size_t index : due.Confirm)
        if (!Confirm(index))
            FDevices.Postponed(index, now);
    Deliver(due.Offline, std::nullopt);
}

bool TWatchDevices::Confirm(std::size_t index) {
    const TDeviceState& device = FDevices.Devices()[index];
    const auto route = FRoute(LastHeardOn(index), *device.Address);
    if (!route)
        return false;
    // The first probe on an interface finds an empty entry and fills it; later ones share that
    // confirmer, which keeps them under one rate.
    auto& confirmer = FConfirmers[route->Interface];
    if (!confirmer)
        confirmer = std::make_unique<TDeviceConfirmer>(
            SystemArpServiceOpener(), route->Interface, FRate,
            [this](const TDeviceAnswer& answer) { Answered(answer); });
    return confirmer->Ask(index, *device.Address, device.Mac, route->Start);
}

// The answer comes from where the device was last heard, where it was asked.
void TWatchDevices::Answered(const TDeviceAnswer& answer) {
    const TWatchInstant now = FClock();
    const TProbeResult& result = answer.Result;
    const auto network = LastHeardOn(answer.Index);
    // A failed probe tells nothing about the device, so it yields no event; the empty delivery
    // still updates the metrics and the timer.
    if (result.Outcome == TProbeOutcome::Failed) {
        if (!std::exchange(FProbeFailing, true))
            std::fprintf(stderr, "lumvex-scan: watch list: cannot probe %s: %s\n",
                         DottedHostOrder(answer.Address).c_str(), result.Error.c_str());
        FDevices.Postponed(answer.Index, now);
        Deliver({}, network);
        return;
    }
    if (std::exchange(FProbeFailing, false))
        std::fprintf(stderr, "lumvex-scan: watch list: probes work again\n");
    std::vector<TWatchEvent> events;
    // The sighting goes in before Unconfirmed, which runs even after an answer and must see it. It
    // is recorded under the MAC that answered, which need not be the MAC of the device asked
    // about.
    if (result.Outcome == TProbeOutcome::Answered && result.Mac)
        events = FDevices.Sighted(answer.Address, *result.Mac, now);
    for (TWatchEvent& event : FDevices.Unconfirmed(answer.Index, now))
        events.push_back(std::move(event));
    Deliver(events, network);
}
