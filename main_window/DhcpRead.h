#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/dhcp/DhcpSources.h"

// Reads the DHCP sources given, then the default ones, on a worker of workers (a server's
// socket may be slow to answer), and posts what they hold to wnd as WM_DHCP_READ; an answer
// after wnd is gone is dropped. False when no worker could be made.
bool StartDhcpRead(TWorkers& workers, TDhcpSourcePaths given, TDhcpSourcePaths defaults, HWND wnd);
