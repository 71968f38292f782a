#include "scan/CheckIPThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"
#include "scan/ScanSession.h"

#include <thread>

void TRunProgress::HostFinished() {
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == Total)
        Post<WM_CHECKIP_END>(Run->Wnd);
}

void TCheckIPThread::Execute() {
    std::this_thread::sleep_until(FStartAt);
    // Posted before the host counts as finished, so the end notice comes after every result.
    TProbeBatch::Add(FProgress->Batch, FProgress->Run->Wnd, {FIndex, FService->Probe(FAddress)});
    FProgress->HostFinished();
}
