#pragma once

#include "platform/net/ArpService.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"

#include <cstdint>
#include <functional>

using TAddressChecker = std::function<TProbeResult(std::uint32_t address)>;

// The answer of one check; the address in host order.
struct TAddressCheckAnswer {
    std::uint32_t Address = 0;
    TProbeResult Result;
};

// The system's check (lumvex-scan --check's), for an address in host order.
TProbeResult CheckAddressNow(std::uint32_t address);

// Runs check on a worker of workers, since it takes seconds, and posts its answer to wnd as
// WM_ADDRESS_CHECK; an answer after wnd is gone is dropped. False when no worker could be made.
bool StartAddressCheck(TWorkers& workers, TAddressChecker check, std::uint32_t address, HWND wnd);
