#pragma once

#include "platform/net/ArpService.h"

#include <span>
#include <vector>

// Routers that share a virtual address answer for it with a shared hardware address (VRRP
// 00:00:5e:00:01:xx, HSRP 00:00:0c:07:ac:xx), beside their own: that is no conflict.
bool IsVirtualRouterMac(const TMacAddress& mac);

// Whether replies from these two senders for one address are an address conflict: they
// differ, and neither is a virtual router's.
bool IsAddressConflict(const TMacAddress& a, const TMacAddress& b);

// Of the different hardware addresses that answered for one address, in the order they came,
// those after the first that conflict with another one of them.
std::vector<TMacAddress> ConflictingMacs(std::span<const TMacAddress> answered);
