#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"
#include "platform/system/Thread.h"

#include <memory>

// Probes one host address, posts WM_CHECKIP_RESULT to FWnd, and only then sets its flag.
class TCheckIPThread : public TThread {
public:
    HWND FWnd = 0;
    int FHostNo = 0;
    std::shared_ptr<IArpService> FService; // the run's; kept alive by its workers

protected:
    void Execute() override;
};
