#include "scan/DeviceConfirmer.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

#include <poll.h>

#include <deque>
#include <mutex>
#include <utility>

struct TDeviceConfirmer::TShared {
    TArpServiceOpener Open;
    std::string Interface;
    int Rate = 0;
    HWND Wnd = 0;
    std::mutex Lock;
    std::deque<std::pair<std::size_t, std::uint32_t>> Waiting; // under Lock
    bool Running = false;                                      // under Lock: a worker takes them

    // Until the stop, or the pause is over.
    static void Pause(const TWorkerStop& stop, std::chrono::milliseconds pause) {
        pollfd wake{stop.Wake, POLLIN, 0};
        if (pause.count() > 0)
            poll(&wake, stop.Wake >= 0 ? 1 : 0, static_cast<int>(pause.count()));
    }

    void Work(const TWorkerStop& stop) {
        auto service = Open(TArpServiceScope{Interface});
        for (;;) {
            std::pair<std::size_t, std::uint32_t> next;
            {
                const std::lock_guard lock(Lock);
                if (Waiting.empty() || stop.Token.stop_requested()) {
                    Running = false;
                    return;
                }
                next = Waiting.front();
                Waiting.pop_front();
            }
            TDeviceAnswer answer{next.first, next.second};
            if (service) {
                answer.Result = (*service)->Probe(ToWire(next.second), stop);
            } else {
                answer.Result.Outcome = TProbeOutcome::Failed;
                answer.Result.Error = service.Reason();
            }
            Post<WM_DEVICE_CONFIRM>(Wnd, std::move(answer));
            if (Rate > 0 && service)
                Pause(stop,
                      std::chrono::milliseconds(1000 * (*service)->RequestsPerProbe() / Rate));
        }
    }
};

TDeviceConfirmer::TDeviceConfirmer(TArpServiceOpener open, std::string interface, int rate,
                                   TAnswered answered)
    : FAnswered(std::move(answered)), FShared(std::make_shared<TShared>()) {
    FWnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    FShared->Open = std::move(open);
    FShared->Interface = std::move(interface);
    FShared->Rate = rate;
    FShared->Wnd = FWnd;
}

TDeviceConfirmer::~TDeviceConfirmer() {
    DeallocateHWnd(FWnd);
}

bool TDeviceConfirmer::Ask(std::size_t index, std::uint32_t address, const TStartWorker& start) {
    {
        const std::lock_guard lock(FShared->Lock);
        FShared->Waiting.emplace_back(index, address);
        if (std::exchange(FShared->Running, true))
            return true;
    }
    if (start([shared = FShared](const TWorkerStop& stop) { shared->Work(stop); }))
        return true;
    const std::lock_guard lock(FShared->Lock);
    FShared->Running = false;
    FShared->Waiting.clear();
    return false;
}

void TDeviceConfirmer::MsgWndProc(TMessage& message) {
    if (message.Msg == WM_DEVICE_CONFIRM)
        FAnswered(Take<WM_DEVICE_CONFIRM>(message));
}
