#pragma once

#include "platform/net/DeviceNames.h"
#include "platform/system/Messages.h"
#include "platform/system/Thread.h"

#include <cstdint>

class TResultCells;

// Where a delivered name came from. The name message carries it in dwData, which the window
// does not read.
enum class TNameSource : std::uintptr_t { Address = 0, Dns = 1, Mdns = 2, Netbios = 3 };
const char* NameSourceText(TNameSource source); // "address", "dns", "mdns", "netbios"

// Names the hosts flagged in use: their reverse lookups through the system resolver and the
// questions to the devices themselves (multicast DNS, NetBIOS) all run at once, in helpers of
// their own; this worker sends each name to FWnd with WM_COPYDATA (wParam = host number),
// strictly ascending, as soon as it and every lower one are known, and waits for each to be
// taken; then it posts WM_FINDHOST_END. Preference: DNS, mDNS, NetBIOS, the dotted address.
// A stop request ends it at once; the helpers still under way finish on their own and their
// answers are dropped.
class TFindHostNameThread : public TThread {
public:
    HWND FWnd = 0;
    TDeviceNameRequest FDevices; // the hosts to ask, and which of them answered ARP

protected:
    void Execute() override;
};

// Rebuilds the in-use flags from the cells and starts the worker. The reference stays safe to
// Terminate after the worker has ended and freed itself. An empty reference means no worker
// could be made; the end notice has then been posted so the search still comes back.
TThreadRef StartFindHostPass(HWND wnd, const TResultCells& cells);
