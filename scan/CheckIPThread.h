#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Thread.h"

// Probes one host address, posts WM_CHECKIP_RESULT to FWnd, and only then sets its flag.
class TCheckIPThread : public TThread {
public:
    HWND FWnd = 0;
    int FHostNo = 0;

protected:
    void Execute() override;
};
