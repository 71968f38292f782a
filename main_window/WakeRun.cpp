/*
 * Carries a wake to a worker and its outcome back to the window; the task holds its own command
 * and waker, so StartWake's caller needn't keep them.
 */
#include "main_window/WakeRun.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

TResult<TWakeOutcome> WakeNow(const TWakeCommand& command, const TWorkerStop& stop) {
    return WakeDevice(command, {}, stop);
}

bool StartWake(TWorkers& workers, TWaker wake, const TWakeCommand& command, HWND wnd) {
    return workers
        .Start([wake = std::move(wake), command, wnd](const TWorkerStop& stop) {
            Post<WM_WAKE>(wnd, TWakeAnswer{command, wake(command, stop)});
        })
        .Ok();
}
