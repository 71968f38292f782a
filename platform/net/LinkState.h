#pragma once

#include "platform/base/Result.h"
#include "platform/net/LinkMessages.h"

#include <functional>
#include <optional>
#include <string>

// Whether a run can send and hear on an interface. A link without a carrier takes every frame
// handed to it and drops it without an error, so its silence must not read as free addresses.

// Why the interface can neither send nor hear ARP: set down, without a carrier (a cable
// pulled, a veth whose peer is down) or not operational (its lower layer down, dormant); none
// when it can. The reason names the interface and says "down" or "no carrier".
std::optional<std::string> LinkDownReason(const TLinkReport& link);

// Why what a run did not hear on the link says nothing of the addresses: the link is down at
// the end, or its carrier went (and perhaps came back) since the start; none when it held.
std::optional<std::string> LinkLostReason(const TLinkReport& start, const TLinkReport& end);

// The interface's state now, asked of the kernel over rtnetlink (no privilege needed); the
// reason when it cannot be read (no such interface).
TResult<TLinkReport> ReadLinkState(unsigned ifindex);

using TLinkStateReader = std::function<TResult<TLinkReport>(unsigned ifindex)>;
