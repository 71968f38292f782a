/*
 * Opens a probing service on a fresh snapshot of the interfaces; when no method is given,
 * packet-socket ARP is tried before the kernel's neighbour resolution. A null Service marks
 * failure, with the reason in Error.
 */
#include "platform/net/ArpService.h"

#include "platform/net/NeighbourArpService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketArpService.h"

TArpServiceOpen OpenArpService(TProbeMethod method) {
    TArpServiceOpen open;
    if (method == TProbeMethod::Fast && !TPacketArpService::Available(open.Error))
        return open;
    // Read at every open: a service answers for the network as it was when opened.
    auto interfaces = TNetInterfaces::Snapshot(open.Error);
    if (!interfaces)
        return open;
    if (method == TProbeMethod::Fast)
        open.Service = std::make_unique<TPacketArpService>(std::move(*interfaces));
    else
        open.Service = TNeighbourArpService::Open(std::move(*interfaces), open.Error);
    return open;
}

TArpServiceOpen OpenArpService() {
    TArpServiceOpen fast = OpenArpService(TProbeMethod::Fast);
    if (fast.Service)
        return fast;
    TArpServiceOpen unprivileged = OpenArpService(TProbeMethod::Unprivileged);
    // When both methods fail the caller gets both reasons, the fast one first; when the fallback
    // opens, the fast one's reason is dropped.
    if (!unprivileged.Service)
        unprivileged.Error = fast.Error + "; " + unprivileged.Error;
    return unprivileged;
}
