#include "LumvexScanDevices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

TWatchDevices::TWatchDevices(std::vector<TWatchListEntry> entries, TDeliver deliver,
                             TChanged changed)
    : FDevices(std::move(entries)), FDeliver(std::move(deliver)), FChanged(std::move(changed)) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Due(); });
}

void TWatchDevices::Start(const std::vector<TWatchHost>& inUse, const std::string& interface,
                          int rate, TStartWorker start) {
    FStart = std::move(start);
    FConfirmer = std::make_unique<TDeviceConfirmer>(
        SystemArpServiceOpener(), interface, rate,
        [this](const TDeviceAnswer& answer) { Answered(answer); });
    FDevices.Start(inUse, FClock());
    FChanged(FDevices.Devices());
    Schedule();
}

void TWatchDevices::Sighted(std::uint32_t address, const TMacAddress& mac) {
    if (!FDevices.Lists(address, mac))
        return;
    Deliver(FDevices.Sighted(address, mac, FClock()));
}

void TWatchDevices::Rescanned(const std::vector<TWatchHost>& inUse) {
    const TWatchInstant now = FClock();
    std::vector<TWatchEvent> events;
    for (const TWatchHost& host : inUse)
        for (const TMacAddress& mac : host.Macs)
            for (TWatchEvent& event : FDevices.Sighted(host.Address, mac, now))
                events.push_back(std::move(event));
    Deliver(events);
}

// The metrics first: an event's delivery writes them.
void TWatchDevices::Deliver(const std::vector<TWatchEvent>& events) {
    FChanged(FDevices.Devices());
    for (const TWatchEvent& event : events)
        FDeliver(event);
    Schedule();
}

// One timer, at the nearest end of a grace.
void TWatchDevices::Schedule() {
    const auto next = FDevices.NextDue();
    if (!next) {
        FTimer.stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - FClock().Steady);
    FTimer.start(static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 86400000)));
}

void TWatchDevices::Due() {
    const TWatchInstant now = FClock();
    auto due = FDevices.Due(now);
    for (const std::size_t index : due.Confirm)
        if (!FConfirmer->Ask(index, *FDevices.Devices()[index].Address,
                             FDevices.Devices()[index].Mac, FStart))
            FDevices.Postponed(index, now);
    Deliver(due.Offline);
}

void TWatchDevices::Answered(const TDeviceAnswer& answer) {
    const TWatchInstant now = FClock();
    const TProbeResult& result = answer.Result;
    if (result.Outcome == TProbeOutcome::Failed) {
        if (!std::exchange(FProbeFailing, true))
            std::fprintf(stderr, "lumvex-scan: watch list: cannot probe %s: %s\n",
                         DottedHostOrder(answer.Address).c_str(), result.Error.c_str());
        FDevices.Postponed(answer.Index, now);
        Deliver({});
        return;
    }
    if (std::exchange(FProbeFailing, false))
        std::fprintf(stderr, "lumvex-scan: watch list: probes work again\n");
    std::vector<TWatchEvent> events;
    if (result.Outcome == TProbeOutcome::Answered && result.Mac)
        events = FDevices.Sighted(answer.Address, *result.Mac, now);
    for (TWatchEvent& event : FDevices.Unconfirmed(answer.Index, now))
        events.push_back(std::move(event));
    Deliver(events);
}
