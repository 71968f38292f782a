#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a wake sends and waits for.
struct TWakeCommand {
    TMacAddress Mac{};
    std::optional<std::uint32_t> Address; // host byte order: its last address, when known
    std::string Interface;                // empty: the one whose subnet holds the address
    std::chrono::seconds Wait{60};
};

// How a wake went: the link it was sent on, the address asked for (none when the link could
// not ask for it), and whether the device spoke within the wait, after how long.
struct TWakeOutcome {
    std::string Interface;
    std::optional<std::uint32_t> Address; // host byte order
    bool Awake = false;
    bool Stopped = false; // the stop came first
    std::chrono::duration<double> Took{};
};

// What a wake tells on its way: a datagram that could not be sent (each time), and the wait
// begun on a link.
struct TWakeHooks {
    std::function<void(const std::string& reason)> DatagramFailed;
    std::function<void(const std::string& interface)> Waiting;
};

// Sends the magic packet for the MAC as a UDP broadcast and, through the probe helper, as its
// own frame, and watches the link until an ARP packet from the MAC is heard (the helper asks
// for its last address each second), the wait is over or stop is requested. The reason when
// there is no link to send on or no probe helper to watch with.
TResult<TWakeOutcome> WakeDevice(const TWakeCommand& command, const TWakeHooks& hooks = {},
                                 const TWorkerStop& stop = {});
