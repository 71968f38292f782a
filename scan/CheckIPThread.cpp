#include "scan/CheckIPThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/CheckIPs.h"

void TCheckIPThread::Execute() {
    const int index = FHostNo - 1;
    TProbeResult detail;
    const bool inUse = IsIPInUse(*FService, ScanPrefix + std::to_string(FHostNo), &detail);
    const bool failed = detail.Outcome == TProbeOutcome::Failed;
    HostResults[index] = std::move(detail);
    if (failed) {
        // A broken mechanism says nothing about the address: it must not be shown as free.
        CheckedFlags[index].store(FlagUnprobed, std::memory_order_release);
    } else {
        // Posted before the flag is set, so a tick that sees the flag finds the result queued.
        PostMessage(FWnd, WM_CHECKIP_RESULT, FHostNo, inUse ? 1 : 2);
        CheckedFlags[index].store(FlagProbed, std::memory_order_release);
    }
    FProgress->HostFinished();
}
