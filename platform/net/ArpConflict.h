#pragma once

#include "platform/base/MacAddress.h"

#include <span>
#include <vector>

// Routers that share a virtual address answer for it with a shared hardware address (VRRP
// 00:00:5e:00:01:xx, HSRP 00:00:0c:07:ac:xx). Beside another MAC it is still two answers for
// one address, so a conflict, but one that a note can explain (router redundancy, or a router
// and a device that took its address).
bool IsVirtualRouterMac(const TMacAddress& mac);

// Whether replies from these two senders for one address are an address conflict: they differ.
bool IsAddressConflict(const TMacAddress& a, const TMacAddress& b);

// Of the different hardware addresses that answered for one address, in the order they came,
// those after the first: every one of them clashes with the first.
std::vector<TMacAddress> ConflictingMacs(std::span<const TMacAddress> answered);

// Whether a virtual router's MAC is among those that answered.
bool AnyVirtualRouter(std::span<const TMacAddress> macs);
