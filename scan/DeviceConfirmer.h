#pragma once

#include "platform/net/ProbeRate.h"
#include "platform/system/Messages.h"
#include "scan/ScanSession.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the probe of a watch-list device's last address found.
struct TDeviceAnswer {
    std::size_t Index = 0;     // of the device
    std::uint32_t Address = 0; // host byte order
    TProbeResult Result;
};

// Asks the last address of each device whose grace is over, before it is said offline: one ARP
// request to the device's MAC alone where this process may send one (CAP_NET_RAW), else the
// scan's probe of the address; one device after the other on a worker of the watch's owner, at
// most rate ARP requests in any one second (0: unpaced). The answers come back on the UI thread;
// those still on their way when it is destroyed are lost.
class TDeviceConfirmer {
public:
    using TAnswered = std::function<void(const TDeviceAnswer& answer)>;
    TDeviceConfirmer(TArpServiceOpener open, std::string interface, TProbeRate rate,
                     TAnswered answered);
    ~TDeviceConfirmer();
    TDeviceConfirmer(const TDeviceConfirmer&) = delete;
    TDeviceConfirmer& operator=(const TDeviceConfirmer&) = delete;

    // Queues the probe; false when no worker could be started (nothing is asked then).
    bool Ask(std::size_t index, std::uint32_t address, std::optional<TMacAddress> station,
             const TStartWorker& start);

    struct TShared;

private:
    void MsgWndProc(TMessage& message);

    TAnswered FAnswered;
    HWND FWnd = 0;
    std::shared_ptr<TShared> FShared;
};
