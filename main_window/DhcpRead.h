#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/dhcp/DhcpSources.h"

// What the DHCP sources held for the search numbered Search.
struct TDhcpAnswer {
    int Search = 0;
    TDhcpReading Reading;
};

// Reads the DHCP sources given, then the default ones, on a worker of workers (a server's
// socket may be slow to answer), and posts what they hold to wnd as WM_DHCP_READ; an answer
// after wnd is gone is dropped. False when no worker could be made.
bool StartDhcpRead(TWorkers& workers, TDhcpSourcePaths given, TDhcpSourcePaths defaults, int search,
                   HWND wnd);
