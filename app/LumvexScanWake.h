#pragma once

#include "platform/base/MacAddress.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// What --wake sends and waits for.
struct TWakeCommand {
    TMacAddress Mac{};
    std::optional<std::uint32_t> Address; // host byte order: its last address, when known
    std::string Interface;                // empty: the one whose subnet holds the address
    std::chrono::seconds Wait{60};
};

// Sends the magic packet for the MAC as a UDP broadcast and, through the probe helper, as its
// own frame, and watches the link until an ARP packet from the MAC is heard (the helper asks
// for its last address each second) or the wait is over. Prints the address, the MAC and the
// seconds it took; the exit status: 0 awake, 1 no answer or nothing could be sent.
int RunWake(const TWakeCommand& command);
