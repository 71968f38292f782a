/*
 * Collects probe results under a lock and posts one message whenever an empty batch receives its
 * first result; Take empties it, so the next Add posts again.
 */
#include "scan/ProbeBatch.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

void TProbeBatch::Add(const std::shared_ptr<TProbeBatch>& batch, HWND wnd, TProbeEvent event) {
    bool wasEmpty;
    {
        std::lock_guard guard(batch->FLock);
        wasEmpty = batch->FPending.empty();
        batch->FPending.push_back(std::move(event));
    }
    if (wasEmpty)
        Post<WM_CHECKIP_RESULT>(wnd, batch);
}

std::vector<TProbeEvent> TProbeBatch::Take() {
    std::lock_guard guard(FLock);
    return std::exchange(FPending, {});
}
