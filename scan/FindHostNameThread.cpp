#include "scan/FindHostNameThread.h"

#include "platform/system/MsgWindow.h"
#include "scan/CheckIPs.h"
#include "scan/ResultCells.h"
#include "scan/func.h"

void TFindHostNameThread::Execute() {
    for (int n = 1; n <= HostCount; ++n) {
        if (Terminated())
            return;
        if (CheckedFlags[n - 1].load(std::memory_order_acquire) == 0)
            continue;
        const std::string name = GetHostNameOf(ScanPrefix + std::to_string(n));
        if (name.empty())
            continue;
        COPYDATASTRUCT data;
        data.cbData = static_cast<std::uint32_t>(name.size());
        data.lpData = name.data();
        // Sent, not posted: the name's bytes stay valid until the window has copied them.
        SendMessage(FWnd, WM_COPYDATA, n, reinterpret_cast<LPARAM>(&data));
    }
    PostMessage(FWnd, WM_FINDHOST_END, 0, 0);
}

TThreadRef StartFindHostPass(HWND wnd, const TResultCells& cells) {
    for (int n = 1; n <= HostCount; ++n) {
        const std::string& text = cells.Text(n);
        auto& flag = CheckedFlags[n - 1];
        if (!text.empty())
            flag.store(text.front() == '*' ? 1 : 0, std::memory_order_relaxed);
        else if (flag.load(std::memory_order_relaxed) == FlagUnprobed)
            flag.store(0, std::memory_order_relaxed); // never probed: nothing to name
        // Otherwise an empty cell keeps its flag: its result is still queued, so it counts
        // as in use and is looked up.
    }
    auto* worker = new TFindHostNameThread;
    worker->FWnd = wnd;
    worker->FreeOnTerminate = true;
    TThreadRef ref = worker->Ref();
    if (!worker->Resume()) {
        delete worker;
        PostMessage(wnd, WM_FINDHOST_END, 0, 0);
        return {};
    }
    return ref;
}
