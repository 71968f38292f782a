#include "scan/CheckIPThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/ProbeBatch.h"
#include "scan/ScanMessages.h"

#include <condition_variable>
#include <mutex>

void TRunProgress::HostFinished() {
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == Total)
        Post<WM_CHECKIP_END>(Wnd);
}

void TCheckIPThread::Execute(const TWorkerStop& stop) const {
    // Nothing wakes the wait but its time or the run's stop.
    std::mutex lock;
    std::unique_lock guard(lock);
    std::condition_variable_any().wait_until(guard, stop.Token, FStartAt, [] { return false; });
    if (stop.Token.stop_requested())
        return;
    // Added before the host counts as finished, so the end notice comes after every result.
    TProbeBatch::Add(FProgress->Batch, FProgress->Wnd, {FIndex, FService->Probe(FAddress, stop)});
    FProgress->HostFinished();
}
