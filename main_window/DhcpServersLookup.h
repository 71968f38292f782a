#pragma once

#include "platform/base/Result.h"
#include "platform/net/DhcpServers.h"
#include "platform/system/Messages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Asks the DHCP servers of an interface what they offer (one DISCOVER); stop ends the wait.
using TDhcpServersQuery = std::function<TResult<std::vector<TDhcpOffer>>(
    const std::string& interface, const std::atomic<bool>& stop)>;
TDhcpServersQuery SystemDhcpServersQuery();

// Asks query on a worker of its own, since the servers are given seconds to offer, and posts
// the answer (TDhcpServersAnswer, search as given) to wnd as WM_DHCP_SERVERS. Nothing waits for
// the worker: an answer after wnd is gone is dropped. False when no worker could be made.
bool StartDhcpServersLookup(TDhcpServersQuery query, std::string interface, unsigned search,
                            std::shared_ptr<const std::atomic<bool>> stop, HWND wnd);
