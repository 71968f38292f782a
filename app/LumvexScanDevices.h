#pragma once

#include "scan/DeviceConfirmer.h"
#include "scan/DeviceWatch.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// lumvex-scan --watch --watch-list: the devices' online and offline events, each offline said
// only after a probe of the device's last address found no answer. On the UI thread.
class TWatchDevices {
public:
    using TDeliver = std::function<void(const TWatchEvent& event)>;
    // The devices' state changed or a sighting moved a time: the metrics follow.
    using TChanged = std::function<void(const std::vector<TDeviceState>& devices)>;
    TWatchDevices(std::vector<TWatchListEntry> entries, TDeliver deliver, TChanged changed);

    // The first scan's findings, once listening has begun on interface; the probes are paced
    // by rate and run on start's workers.
    void Start(const std::vector<TWatchHost>& inUse, const std::string& interface, int rate,
               TStartWorker start);
    void Sighted(std::uint32_t address, const TMacAddress& mac);
    void Rescanned(const std::vector<TWatchHost>& inUse);

private:
    void Deliver(const std::vector<TWatchEvent>& events);
    void Schedule();
    void Due();
    void Answered(const TDeviceAnswer& answer);

    TDeviceWatch FDevices;
    TDeliver FDeliver;
    TChanged FChanged;
    TWatchClock FClock = SystemWatchClock();
    TStartWorker FStart;
    std::unique_ptr<TDeviceConfirmer> FConfirmer;
    QTimer FTimer;
    bool FProbeFailing = false; // said once, and once when a probe works again
};
