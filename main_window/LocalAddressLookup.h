#pragma once

#include "platform/system/Messages.h"

#include <functional>
#include <optional>
#include <string>

using TLocalAddressQuery = std::function<std::optional<std::string>()>;

// Asks query on a worker of its own, since a name lookup may wait for a silent resolver, and
// posts its answer (std::optional<std::string>) to wnd as WM_LOCAL_ADDRESS. Nothing waits for
// the worker: an answer after wnd is gone is dropped. False when no worker could be made.
bool StartLocalAddressLookup(TLocalAddressQuery query, HWND wnd);
