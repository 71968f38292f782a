#pragma once

#include "platform/base/Result.h"
#include "platform/net/ArpService.h"
#include "platform/net/PacketLink.h"

#include <memory>

// The fast method in this process when it holds CAP_NET_RAW, else through the probe helper
// when that can probe (see UsableProbeHelper), else the unprivileged method; the reason when
// none can work here. The service reads the interfaces once, when it opens: open one per run.
TResult<std::unique_ptr<IArpService>> OpenArpService(const TArpServiceScope& scope = {});

// The given method only, the fast one in this process or through the helper as above.
TResult<std::unique_ptr<IArpService>> OpenArpService(TProbeMethod method,
                                                     const TArpServiceScope& scope = {});

// Whether a watch can hear every ARP packet: this process holds CAP_NET_RAW, or the probe
// helper can listen for it.
bool CanListenToPackets();

// A watch's packet link, decided at each opening as CanListenToPackets says: this process's
// own packet socket, else the probe helper's.
TResult<std::unique_ptr<IArpLink>> OpenWatchArpLink(unsigned ifindex);
