#include "main_window/DhcpRead.h"

#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"

bool StartDhcpRead(TWorkers& workers, TDhcpSourcePaths given, TDhcpSourcePaths defaults, int search,
                   HWND wnd) {
    // The reading ends on its own: every source it opens has a bound.
    return workers
        .Start([given = std::move(given), defaults = std::move(defaults), search,
                wnd](const TWorkerStop&) {
            Post<WM_DHCP_READ>(wnd, TDhcpAnswer{search, ReadDhcpSources(given, defaults)});
        })
        .Ok();
}
