#include "main_window/LocalAddressLookup.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

bool StartLocalAddressLookup(TWorkers& workers, TLocalAddressQuery query, HWND wnd) {
    return workers
        .Start([query = std::move(query), wnd](const TWorkerStop&) {
            Post<WM_LOCAL_ADDRESS>(wnd, query());
        })
        .Ok();
}
