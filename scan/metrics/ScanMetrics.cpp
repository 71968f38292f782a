/*
 * Keeps a state and a conflict flag for each address of the target and derives the gauges from
 * them. A scan overwrites the entries it has outcomes for, a watch event changes at most one, and
 * both then recount the whole network instead of adjusting gauges up or down. The registry owns
 * the families and their series; the raw pointers kept here lead into it, so a series must not be
 * used after its removal. Device series are separate from the address counts and first registered
 * when a watch list is reported.
 */
#include "ScanMetrics.h"

#include "platform/base/MacAddress.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <algorithm>
#include <sstream>
#include <utility>

namespace {

// Prometheus' convention: snake case in label values too.
std::string EventLabel(TWatchEventKind kind) {
    std::string name = WatchEventName(kind);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Fractions survive: 1500 ms after the epoch gives 1.5.
double Seconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

} // namespace

TScanMetrics::TScanMetrics(const TScanTarget& target, const std::string& version)
    : FTarget(target), FStates(target.Count(), TState::Unknown), FConflicted(target.Count(), false),
      FRegistry(std::make_shared<prometheus::Registry>()) {
    const prometheus::Labels network{{"network", target.Text()}};
    auto& addresses = prometheus::BuildGauge()
                          .Name("lumvex_addresses")
                          .Help("Addresses of the network by state, as the scan lists them")
                          .Register(*FRegistry);
    const auto stateGauge = [&](const char* state) {
        auto labels = network;
        labels.emplace("state", state);
        return &addresses.Add(labels);
    };
    FInUse = stateGauge("in_use");
    FFree = stateGauge("free");
    FUnknown = stateGauge("unknown");
    FConflicts = &prometheus::BuildGauge()
                      .Name("lumvex_conflicts")
                      .Help("Addresses that more than one MAC claims")
                      .Register(*FRegistry)
                      .Add(network);
    FDuration = &prometheus::BuildGauge()
                     .Name("lumvex_scan_duration_seconds")
                     .Help("How long the last scan's probes took")
                     .Register(*FRegistry)
                     .Add(network);
    FLastScan = &prometheus::BuildGauge()
                     .Name("lumvex_last_scan_timestamp_seconds")
                     .Help("When the last scan ended, in seconds since the epoch")
                     .Register(*FRegistry)
                     .Add(network);
    auto& events = prometheus::BuildCounter()
                       .Name("lumvex_watch_events_total")
                       .Help("Events the watch said, by kind")
                       .Register(*FRegistry);
    // Event() finds a counter by the numeric value of the kind, so WatchEventKinds must list the
    // kinds in enum order, starting at 0. Adding them all here exports each as 0 before its first
    // event.
    for (const TWatchEventKind kind : WatchEventKinds) {
        auto labels = network;
        labels.emplace("event", EventLabel(kind));
        FEvents.push_back(&events.Add(labels));
    }
    prometheus::BuildGauge()
        .Name("lumvex_build_info")
        .Help("The version of lumvex-scan; always 1")
        .Register(*FRegistry)
        .Add({{"version", version}})
        .Set(1);
    // Every address starts as unknown: a target of 254 shows 0 in use, 0 free and 254 unknown
    // until something is heard. The duration and time of the last scan stay 0 until Scanned() sets
    // them.
    Publish();
}

TScanMetrics::~TScanMetrics() = default;

void TScanMetrics::Scanned(const std::vector<THostOutcome>& hosts,
                           std::chrono::duration<double> took,
                           std::chrono::system_clock::time_point at) {
    // When hosts is shorter than the target, the addresses beyond it keep their earlier state.
    for (std::size_t i = 0; i < FStates.size() && i < hosts.size(); ++i) {
        const THostOutcome& host = hosts[i];
        // In use is tested first; an address not in use counts as free only if its outcome is
        // known.
        FStates[i] = host.InUse() ? TState::InUse : host.Known() ? TState::Free : TState::Unknown;
        FConflicted[i] = host.InUse() && !host.Probe.OtherMacs.empty();
    }
    FDuration->Set(took.count());
    FLastScan->Set(Seconds(at));
    Publish();
}

void TScanMetrics::Event(const TWatchEvent& event) {
    const std::size_t kind = static_cast<std::size_t>(event.Kind);
    // Counted before the return below, so test, offline and IPv6 events still reach their counters
    // without touching an address.
    if (kind < FEvents.size())
        FEvents[kind]->Increment();
    const auto index = FTarget.IndexOf(event.Address);
    // A test event is no sighting, an IPv6 address none of the network's, and a device
    // offline may still answer a scan.
    if (!index || event.Address6 || event.Kind == TWatchEventKind::Test ||
        event.Kind == TWatchEventKind::Offline)
        return;
    const bool gone = event.Kind == TWatchEventKind::Gone;
    FStates[*index] = gone ? TState::Free : TState::InUse;
    // A conflict outlasts later events of other kinds: Conflict sets the flag, a further sighting
    // keeps it, and Gone or the next scan's outcome can clear it.
    FConflicted[*index] = !gone && (FConflicted[*index] || event.Kind == TWatchEventKind::Conflict);
    Publish();
}

void TScanMetrics::Devices(const std::vector<TDeviceState>& devices) {
    // The first call fixes how many devices get series. Series are matched by position, so later
    // calls must list the devices in the same order.
    if (!FDeviceUp) {
        FDeviceUp = &prometheus::BuildGauge()
                         .Name("lumvex_device_up")
                         .Help("Whether a device of the watch list is online")
                         .Register(*FRegistry);
        FDeviceLastSeen = &prometheus::BuildGauge()
                               .Name("lumvex_device_last_seen_timestamp_seconds")
                               .Help("When a device of the watch list was last heard, in seconds "
                                     "since the epoch")
                               .Register(*FRegistry);
        FDeviceSeries.resize(devices.size());
    }
    for (std::size_t i = 0; i < devices.size() && i < FDeviceSeries.size(); ++i) {
        const TDeviceState& device = devices[i];
        TDeviceSeries& series = FDeviceSeries[i];
        const std::string mac = device.Mac ? MacText(*device.Mac) : std::string();
        // A device known by its address takes the MAC that answers there: its series follow.
        if (series.Up && series.Mac != mac) {
            // The pointer is cleared as the gauge is removed, which makes the code below add a new
            // one under the new MAC.
            FDeviceUp->Remove(std::exchange(series.Up, nullptr));
            if (series.LastSeen)
                FDeviceLastSeen->Remove(std::exchange(series.LastSeen, nullptr));
        }
        const prometheus::Labels labels{
            {"network", FTarget.Text()}, {"mac", mac}, {"name", device.Entry.Name}};
        series.Mac = mac;
        if (!series.Up)
            series.Up = &FDeviceUp->Add(labels);
        series.Up->Set(device.Up() ? 1 : 0);
        // Created only once a time exists, so a device never heard has no series instead of one
        // reading 1970.
        if (device.LastSeen && !series.LastSeen)
            series.LastSeen = &FDeviceLastSeen->Add(labels);
        if (device.LastSeen)
            series.LastSeen->Set(Seconds(*device.LastSeen));
    }
}

void TScanMetrics::Publish() {
    // Each entry holds exactly one state, so the three counts add up to the size of the target.
    // Conflicts are a subset of those in use, since both writers clear the flag otherwise.
    const auto count = [&](TState state) {
        return static_cast<double>(std::count(FStates.begin(), FStates.end(), state));
    };
    FInUse->Set(count(TState::InUse));
    FFree->Set(count(TState::Free));
    FUnknown->Set(count(TState::Unknown));
    FConflicts->Set(static_cast<double>(std::count(FConflicted.begin(), FConflicted.end(), true)));
}

std::string TScanMetrics::Text() const {
    std::ostringstream out;
    prometheus::TextSerializer().Serialize(out, FRegistry->Collect());
    return out.str();
}
