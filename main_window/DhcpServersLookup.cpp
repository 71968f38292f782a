#include "main_window/DhcpServersLookup.h"

#include "platform/net/ProbeHelperDhcp.h"
#include "platform/system/MsgWindow.h"
#include "scan/DhcpServerReport.h"
#include "scan/ScanMessages.h"

TDhcpServersQuery SystemDhcpServersQuery() {
    return [](const std::string& interface, const TWorkerStop& stop) {
        return AskDhcpServersOn(interface, stop);
    };
}

bool StartDhcpServersLookup(TWorkers& workers, TDhcpServersQuery query, std::string interface,
                            unsigned search, HWND wnd) {
    return workers
        .Start([query = std::move(query), interface = std::move(interface), search,
                wnd](const TWorkerStop& stop) {
            auto offers = query(interface, stop);
            Post<WM_DHCP_SERVERS>(wnd, TDhcpServersAnswer{search, interface, std::move(offers)});
        })
        .Ok();
}
