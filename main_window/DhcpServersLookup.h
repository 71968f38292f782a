#pragma once

#include "platform/base/Result.h"
#include "platform/net/DhcpServers.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"

#include <functional>
#include <string>
#include <vector>

// Asks the DHCP servers of an interface what they offer (one DISCOVER); the stop ends the wait.
using TDhcpServersQuery = std::function<TResult<std::vector<TDhcpOffer>>(
    const std::string& interface, const TWorkerStop& stop)>;
TDhcpServersQuery SystemDhcpServersQuery();

// Asks query on a worker of workers, since the servers are given seconds to offer, and posts
// the answer (TDhcpServersAnswer, search as given) to wnd as WM_DHCP_SERVERS; the stop of
// workers ends the wait, and an answer after wnd is gone is dropped. False when no worker could
// be made.
bool StartDhcpServersLookup(TWorkers& workers, TDhcpServersQuery query, std::string interface,
                            unsigned search, HWND wnd);
