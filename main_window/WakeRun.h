#pragma once

#include "platform/base/Result.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/WakeDevice.h"

#include <functional>

using TWaker =
    std::function<TResult<TWakeOutcome>(const TWakeCommand& command, const TWorkerStop& stop)>;

// The answer of one wake, with what was asked.
struct TWakeAnswer {
    TWakeCommand Command;
    TResult<TWakeOutcome> Outcome;
};

// The system's wake (lumvex-scan --wake's).
TResult<TWakeOutcome> WakeNow(const TWakeCommand& command, const TWorkerStop& stop);

// Runs wake on a worker of workers, since it waits up to the command's wait, and posts its
// answer to wnd as WM_WAKE; the workers' stop ends the wait, and an answer after wnd is gone is
// dropped. False when no worker could be made.
bool StartWake(TWorkers& workers, TWaker wake, const TWakeCommand& command, HWND wnd);
