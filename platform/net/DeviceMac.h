#pragma once

#include "platform/net/ArpService.h"

// Whether a sender MAC can be one device's own. The broadcast, the all-zero and any group
// (multicast) address never is, whatever a packet claims: the group bit is bit 0 of the first
// octet, and it is set in the broadcast address too.
bool IsDeviceMac(const TMacAddress& mac);
