#pragma once

#include "platform/Messages.h"
#include "platform/Thread.h"

// Probes one host address, posts WM_CHECKIP_RESULT to FWnd, and only then sets its flag.
class TCheckIPThread : public TThread {
public:
    HWND FWnd = 0;
    int FHostNo = 0;

protected:
    void Execute() override;
};
