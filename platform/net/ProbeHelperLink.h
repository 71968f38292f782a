#pragma once

#include "platform/base/Result.h"
#include "platform/net/PacketLink.h"

#include <memory>
#include <string>

// A watch's packet link through the probe helper at helperPath: the helper opens the packet
// socket on the interface and hands over each ARP packet it receives, with where it came from;
// this side reads them as its own socket's. It sends nothing. When the link fails the helper
// says so and ends; listening again is a new helper, opened again.
TResult<std::unique_ptr<IArpLink>> OpenProbeHelperLink(const std::string& helperPath,
                                                       unsigned ifindex);
