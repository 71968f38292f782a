#pragma once

#include "scan/DeviceConfirmer.h"
#include "scan/DeviceWatch.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the last address of a device is asked: the interface of a network that holds it, and
// the workers of that network's watch.
struct TDeviceRoute {
    std::string Interface;
    TStartWorker Start;
};

// lumvex-scan --watch --watch-list: the devices' online and offline events, each offline said
// only after a probe of the device's last address found no answer. One for every network of the
// watch (each known by its index), so that a device listed by its MAC is online wherever it is
// heard, and its last address is asked on the network it was last heard on. On the UI thread.
class TWatchDevices {
public:
    // network: where the device was last heard; none for one never heard.
    using TDeliver =
        std::function<void(const TWatchEvent& event, std::optional<std::size_t> network)>;
    // The devices' state changed or a sighting moved a time: the metrics follow.
    using TChanged = std::function<void(const std::vector<TDeviceState>& devices)>;
    // Where to ask the address of a device last heard on network (none: never heard, any that
    // holds it); none when no network listening can be asked.
    using TRoute = std::function<std::optional<TDeviceRoute>(std::optional<std::size_t> network,
                                                             std::uint32_t address)>;
    TWatchDevices(std::vector<TWatchListEntry> entries, TProbeRate rate, TDeliver deliver,
                  TChanged changed, TRoute route);

    // The first scans' findings, by network, once every network listens; the probes of each
    // interface are paced by rate. Sightings before it are left to the first scans.
    void Start(const std::vector<std::vector<TWatchHost>>& inUse);
    void Sighted(std::size_t network, std::uint32_t address, const TMacAddress& mac);
    void Rescanned(std::size_t network, const std::vector<TWatchHost>& inUse);

private:
    // The devices a sender may be now were heard on network.
    void HeardOn(std::size_t network, std::uint32_t address, const TMacAddress& mac);
    void Deliver(const std::vector<TWatchEvent>& events, std::optional<std::size_t> network);
    void Schedule();
    void Due();
    void Answered(const TDeviceAnswer& answer);
    // Queues the probe where the device was last heard; false when it cannot be asked.
    bool Confirm(std::size_t index);
    std::optional<std::size_t> LastHeardOn(std::size_t index) const;

    TDeviceWatch FDevices;
    TDeliver FDeliver;
    TChanged FChanged;
    TRoute FRoute;
    TProbeRate FRate;
    TWatchClock FClock = SystemWatchClock();
    bool FStarted = false;
    std::map<std::size_t, std::size_t> FHeardOn; // device index: network index
    std::map<std::string, std::unique_ptr<TDeviceConfirmer>> FConfirmers; // by interface
    QTimer FTimer;
    bool FProbeFailing = false; // said once, and once when a probe works again
};
