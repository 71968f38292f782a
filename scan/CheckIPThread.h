#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

class TProbeBatch;

// Hosts of one probe run that have finished; each run counts its own, so a worker of an
// earlier run never counts for a later one.
struct TRunProgress {
    TRunProgress(HWND wnd, std::size_t total, std::shared_ptr<TProbeBatch> batch)
        : Wnd(wnd), Total(total), Batch(std::move(batch)) {}
    // Called once per host, after its result was added to the batch; the last one posts
    // WM_CHECKIP_END.
    void HostFinished();

    const HWND Wnd; // the run's
    const std::size_t Total;
    const std::shared_ptr<TProbeBatch> Batch; // the run's results not yet taken
    std::atomic<std::size_t> Finished{0};
};

// Probes one address on a service that asks one address at a time, adds its result to the
// run's batch (which posts WM_CHECKIP_RESULT to the run's window), and only then counts itself
// finished. A run's stop ends the wait before the probe; once begun, a probe ends within its
// reply window.
class TCheckIPThread {
public:
    // The probe path touches at most 16 KiB of stack (measured on both methods in the lab):
    // ample room, and 254 workers reserve 32 MiB instead of 2 GiB.
    static constexpr std::size_t StackBytes = 128 * 1024;

    std::size_t FIndex = 0;
    std::uint32_t FAddress = 0;            // network byte order
    std::shared_ptr<IArpService> FService; // the run's; kept alive by its workers
    std::shared_ptr<TRunProgress> FProgress;
    // With a rate, the moment this probe may begin, so the run's requests stay under it.
    std::chrono::steady_clock::time_point FStartAt{};

    void Execute(const TWorkerStop& stop) const;
};
