#include "main_window/LocalAddressLookup.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

bool StartLocalAddressLookup(TWorkers& workers, TLocalAddressQuery query, HWND wnd) {
    // The resolver's call cannot be cancelled: a window closed while it waits must not wait for
    // it. The helper owns its query and only posts to a handle, which outlives any window.
    return workers
        .StartAbandonable([query = std::move(query), wnd] { Post<WM_LOCAL_ADDRESS>(wnd, query()); })
        .Ok();
}
