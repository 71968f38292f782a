#include "scan/CheckIPThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"
#include "scan/ScanSession.h"

#include <thread>

void TRunProgress::HostFinished() {
    if (Finished.fetch_add(1, std::memory_order_acq_rel) + 1 == Total)
        PostMessage(Run->Wnd, WM_CHECKIP_END, 0, 0);
}

void TCheckIPThread::Execute() {
    std::this_thread::sleep_until(FStartAt);
    // Posted before the host counts as finished, so the end notice comes after every result.
    PostMessage(FProgress->Run->Wnd, WM_CHECKIP_RESULT,
                TProbeEvent{FIndex, FService->Probe(FAddress)});
    FProgress->HostFinished();
}
