/*
 * Asks queued devices one after another on a worker and hands each answer back through a message
 * window. Ask queues a device and starts a worker if none is running; the worker takes devices
 * until the queue is empty or it is stopped, and posts each answer to the window, whose handler
 * passes it to the callback. Both sides share one state object, whose queue and running flag
 * change only under its lock.
 */
#include "scan/DeviceConfirmer.h"

#include "platform/net/StationProbe.h"
#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

#include <poll.h>

#include <deque>
#include <mutex>
#include <utility>

struct TDeviceConfirmer::TShared {
    TArpServiceOpener Open;
    std::string Interface;
    TProbeRate Rate;
    HWND Wnd = 0;
    std::mutex Lock;
    struct TAsk {
        std::size_t Index = 0;
        std::uint32_t Address = 0;
        std::optional<TMacAddress> Station;
    };
    std::deque<TAsk> Waiting; // under Lock
    bool Running = false;     // under Lock: a worker takes them

    // Until the stop, or the pause is over.
    static void Pause(const TWorkerStop& stop, std::chrono::milliseconds pause) {
        // A readable wake descriptor ends the pause early; without one, poll watches nothing and
        // simply sleeps for the time.
        pollfd wake{stop.Wake, POLLIN, 0};
        if (pause.count() > 0)
            poll(&wake, stop.Wake >= 0 ? 1 : 0, static_cast<int>(pause.count()));
    }

    // The scan's probe, the service opened at its first use.
    TProbeResult ProbeAddress(std::uint32_t address, const TWorkerStop& stop,
                              std::optional<TResult<std::shared_ptr<IArpService>>>& service,
                              int& requests) {
        // A failed open is kept as well, so later devices of this worker get the same reason
        // without another try.
        if (!service)
            service = Open(TArpServiceScope{Interface});
        if (!*service)
            return {TProbeOutcome::Failed, std::nullopt, service->Reason()};
        requests = (**service)->RequestsPerProbe();
        return (**service)->Probe(ToWire(address), stop);
    }

    void Work(const TWorkerStop& stop) {
        std::optional<TResult<std::shared_ptr<IArpService>>> service;
        std::optional<TNetInterface> link;
        if (const auto interfaces = TNetInterfaces::Snapshot())
            for (const TNetInterface& entry : interfaces->Entries())
                if (entry.Name == Interface)
                    link = entry;
        for (;;) {
            TAsk next;
            {
                const std::lock_guard lock(Lock);
                if (Waiting.empty() || stop.Token.stop_requested()) {
                    // Cleared under the lock that covers the empty test: an Ask either queues in
                    // time to be taken or finds no worker running and starts one.
                    Running = false;
                    return;
                }
                next = Waiting.front();
                Waiting.pop_front();
            }
            TDeviceAnswer answer{next.Index, next.Address};
            int requests = 1;
            if (link && next.Station)
                answer.Result = ProbeStation(*link, ToWire(next.Address), *next.Station,
                                             OpenPacketLink, SteadyProbeClock(), stop.Token);
            // Without the privilege here (the probe helper has it), the scan's way of asking.
            if (!link || !next.Station || answer.Result.Outcome == TProbeOutcome::Failed) {
                // With link empty, this worker's remaining devices go straight to ProbeAddress.
                link.reset();
                answer.Result = ProbeAddress(next.Address, stop, service, requests);
            }
            Post<WM_DEVICE_CONFIRM>(Wnd, std::move(answer));
            // Spaces the devices by the requests each one cost: a window count of 1, a rate of 10
            // requests and 3 requests for this device give 1000 * 1 * 3 / 10 = 300 ms. Multiplying
            // first keeps the integer division from losing the fraction.
            if (Rate.Paced())
                Pause(stop, std::chrono::milliseconds(1000 * Rate.Window.count() * requests /
                                                      Rate.Requests));
        }
    }
};

TDeviceConfirmer::TDeviceConfirmer(TArpServiceOpener open, std::string interface, TProbeRate rate,
                                   TAnswered answered)
    : FAnswered(std::move(answered)), FShared(std::make_shared<TShared>()) {
    FWnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    FShared->Open = std::move(open);
    FShared->Interface = std::move(interface);
    FShared->Rate = rate;
    FShared->Wnd = FWnd;
}

TDeviceConfirmer::~TDeviceConfirmer() {
    // Does not wait for a worker, which holds the shared state itself and may outlive this object.
    DeallocateHWnd(FWnd);
}

bool TDeviceConfirmer::Ask(std::size_t index, std::uint32_t address,
                           std::optional<TMacAddress> station, const TStartWorker& start) {
    {
        const std::lock_guard lock(FShared->Lock);
        FShared->Waiting.push_back({index, address, station});
        // Sets the flag and reads its old value in one locked step, so two calls cannot both start
        // a worker.
        if (std::exchange(FShared->Running, true))
            return true;
    }
    if (start([shared = FShared](const TWorkerStop& stop) { shared->Work(stop); }))
        return true;
    // No worker came, so the queue is dropped, and the cleared flag lets the next Ask try to start
    // one.
    const std::lock_guard lock(FShared->Lock);
    FShared->Running = false;
    FShared->Waiting.clear();
    return false;
}

void TDeviceConfirmer::MsgWndProc(TMessage& message) {
    if (message.Msg == WM_DEVICE_CONFIRM)
        FAnswered(Take<WM_DEVICE_CONFIRM>(message));
}
