#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"
#include "platform/system/Thread.h"

#include <memory>

struct TRunProgress;

// Probes one host address, posts WM_CHECKIP_RESULT to FWnd, and only then sets its flag.
class TCheckIPThread : public TThread {
public:
    TCheckIPThread() { StackSize = StackBytes; }
    // The probe path touches at most 16 KiB of stack (measured on both methods in the lab):
    // ample room, and 254 workers reserve 32 MiB instead of 2 GiB.
    static constexpr std::size_t StackBytes = 128 * 1024;

    HWND FWnd = 0;
    int FHostNo = 0;
    std::shared_ptr<IArpService> FService; // the run's; kept alive by its workers
    std::shared_ptr<TRunProgress> FProgress;

protected:
    void Execute() override;
};
