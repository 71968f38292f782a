#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Thread.h"

class TResultCells;

// Looks up the names of the hosts flagged in use, strictly ascending, sends each to FWnd with
// WM_COPYDATA (wParam = host number) and waits for it to be taken; then posts WM_FINDHOST_END.
class TFindHostNameThread : public TThread {
public:
    HWND FWnd = 0;

protected:
    void Execute() override;
};

// Rebuilds the in-use flags from the cells and starts the worker. The reference stays safe to
// Terminate after the worker has ended and freed itself. An empty reference means no worker
// could be made; the end notice has then been posted so the search still comes back.
TThreadRef StartFindHostPass(HWND wnd, const TResultCells& cells);
