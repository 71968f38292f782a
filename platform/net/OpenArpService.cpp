#include "platform/net/OpenArpService.h"

#include "platform/net/NeighbourArpService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketArpService.h"

#include <algorithm>

namespace {
// Read at every open: a service answers for the network as it was when opened.
TResult<TNetInterfaces> ScopedInterfaces(const TArpServiceScope& scope) {
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces || scope.Interface.empty())
        return interfaces;
    std::vector<TNetInterface> kept;
    std::copy_if(interfaces->Entries().begin(), interfaces->Entries().end(),
                 std::back_inserter(kept),
                 [&](const TNetInterface& entry) { return entry.Name == scope.Interface; });
    if (kept.empty())
        return Error("no IPv4 interface is called " + scope.Interface);
    return TNetInterfaces(std::move(kept));
}
} // namespace

TResult<std::unique_ptr<IArpService>> OpenArpService(TProbeMethod method,
                                                     const TArpServiceScope& scope) {
    std::string error;
    if (method == TProbeMethod::Fast && !TPacketArpService::Available(error))
        return Error(error);
    auto interfaces = ScopedInterfaces(scope);
    if (!interfaces)
        return interfaces.Err();
    if (method == TProbeMethod::Fast) {
        auto service = std::make_unique<TPacketArpService>(std::move(*interfaces));
        service->ReadLinksWith(ReadLinkState);
        return std::unique_ptr<IArpService>(std::move(service));
    }
    auto service = TNeighbourArpService::Open(std::move(*interfaces));
    if (!service)
        return service.Err();
    (*service)->ReadLinksWith(ReadLinkState);
    return std::unique_ptr<IArpService>(std::move(*service));
}

TResult<std::unique_ptr<IArpService>> OpenArpService(const TArpServiceScope& scope) {
    auto fast = OpenArpService(TProbeMethod::Fast, scope);
    if (fast)
        return fast;
    auto unprivileged = OpenArpService(TProbeMethod::Unprivileged, scope);
    if (!unprivileged)
        return Error(fast.Reason() + "; " + unprivileged.Reason());
    return unprivileged;
}
