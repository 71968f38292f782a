#pragma once

#include "platform/system/Messages.h"
#include "platform/system/Workers.h"

#include <functional>
#include <optional>
#include <string>

using TLocalAddressQuery = std::function<std::optional<std::string>()>;

// Asks query on a worker of workers, since a name lookup may wait for a silent resolver, and
// posts its answer (std::optional<std::string>) to wnd as WM_LOCAL_ADDRESS. Nothing on the UI
// thread waits for the worker: an answer after wnd is gone is dropped. False when no worker
// could be made.
bool StartLocalAddressLookup(TWorkers& workers, TLocalAddressQuery query, HWND wnd);
