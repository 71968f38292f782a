#include "platform/net/OpenArpService.h"

#include "platform/net/NeighbourArpService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketArpService.h"
#include "platform/net/ProbeHelper.h"
#include "platform/net/ProbeHelperArpService.h"
#include "platform/net/ProbeHelperLink.h"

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
    const bool inProcess = method == TProbeMethod::Fast && TPacketArpService::Available(error);
    std::optional<TResult<std::string>> helper;
    if (method == TProbeMethod::Fast && !inProcess) {
        helper = UsableProbeHelper();
        if (!*helper)
            return Error(error + "; " + helper->Reason());
    }
    auto interfaces = ScopedInterfaces(scope);
    if (!interfaces)
        return interfaces.Err();
    if (method == TProbeMethod::Fast) {
        std::unique_ptr<TArpServiceBase> service;
        if (inProcess)
            service = std::make_unique<TPacketArpService>(std::move(*interfaces));
        else
            service = std::make_unique<TProbeHelperArpService>(std::move(*interfaces), **helper);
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

bool CanListenToPackets() {
    std::string ignored;
    return TPacketArpService::Available(ignored) || UsableProbeHelper();
}

TResult<std::unique_ptr<IArpLink>> OpenWatchArpLink(unsigned ifindex) {
    std::string error;
    if (TPacketArpService::Available(error))
        return OpenAllArpLink(ifindex);
    auto helper = UsableProbeHelper();
    if (!helper)
        return Error(error + "; " + helper.Reason());
    return OpenProbeHelperLink(*helper, ifindex);
}
