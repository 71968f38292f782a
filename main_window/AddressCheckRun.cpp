#include "main_window/AddressCheckRun.h"

#include "platform/net/AddressCheck.h"
#include "platform/system/MsgWindow.h"
#include "scan/ScanMessages.h"
#include "scan/ScanTarget.h"

TProbeResult CheckAddressNow(std::uint32_t address) {
    return CheckAddress(ToWire(address));
}

bool StartAddressCheck(TWorkers& workers, TAddressChecker check, std::uint32_t address, HWND wnd) {
    // The check ends on its own after its last probe's wait, so it is not told to stop.
    return workers
        .Start([check = std::move(check), address, wnd](const TWorkerStop&) {
            Post<WM_ADDRESS_CHECK>(wnd, TAddressCheckAnswer{address, check(address)});
        })
        .Ok();
}
