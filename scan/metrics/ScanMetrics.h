#pragma once

#include "scan/DeviceWatch.h"
#include "scan/ScanSession.h"
#include "scan/WatchTracker.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prometheus {
class Counter;
class Gauge;
class Registry;
template <typename T> class Family;
} // namespace prometheus

// The state of one scanned network as Prometheus reads it: how many addresses are in use, free
// or unknown after every scan and every event, the conflicts, the last scan's time and
// duration, the events by kind and the build. Labels stay bounded on a /16: one network, a
// handful of states and event kinds. Used on one thread; the registry may be read (collected)
// from another.
class TScanMetrics {
public:
    TScanMetrics(const TScanTarget& target, const std::string& version);
    ~TScanMetrics();
    TScanMetrics(const TScanMetrics&) = delete;
    TScanMetrics& operator=(const TScanMetrics&) = delete;

    // A scan's outcome, one per address of the target; took: its probe run.
    void Scanned(const std::vector<THostOutcome>& hosts, std::chrono::duration<double> took,
                 std::chrono::system_clock::time_point at);
    void Event(const TWatchEvent& event);
    // The devices of the watch list, the only per-device series: lumvex_device_up and, once a
    // device was seen, lumvex_device_last_seen_timestamp_seconds, labelled network, mac (empty
    // until known) and name.
    void Devices(const std::vector<TDeviceState>& devices);

    // Prometheus' text format, as a textfile collector or a scrape reads it.
    std::string Text() const;
    std::shared_ptr<prometheus::Registry> Registry() const { return FRegistry; }

private:
    enum class TState : std::uint8_t { Unknown, InUse, Free };
    void Publish();

    TScanTarget FTarget;
    std::vector<TState> FStates;
    std::vector<bool> FConflicted;
    std::shared_ptr<prometheus::Registry> FRegistry;
    prometheus::Gauge* FInUse = nullptr;
    prometheus::Gauge* FFree = nullptr;
    prometheus::Gauge* FUnknown = nullptr;
    prometheus::Gauge* FConflicts = nullptr;
    prometheus::Gauge* FDuration = nullptr;
    prometheus::Gauge* FLastScan = nullptr;
    std::vector<prometheus::Counter*> FEvents; // by TWatchEventKind
    struct TDeviceSeries {
        std::string Mac; // its label
        prometheus::Gauge* Up = nullptr;
        prometheus::Gauge* LastSeen = nullptr;
    };
    prometheus::Family<prometheus::Gauge>* FDeviceUp = nullptr; // registered with a watch list
    prometheus::Family<prometheus::Gauge>* FDeviceLastSeen = nullptr;
    std::vector<TDeviceSeries> FDeviceSeries; // by device
};
