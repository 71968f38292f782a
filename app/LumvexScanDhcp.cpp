#include "LumvexScanDhcp.h"

#include "platform/net/DhcpServers.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/NetRawCapability.h"
#include "scan/AddressFormat.h"
#include "scan/DhcpServerReport.h"
#include "scan/ScanTarget.h"

#include <cstdio>
#include <optional>

namespace {

// The interface asked for, else the one the local address belongs to.
TResult<TNetInterface> LinkOf(const std::string& interface) {
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces)
        return interfaces.Err();
    const TNetInterface* link = nullptr;
    if (!interface.empty()) {
        for (const TNetInterface& entry : interfaces->Entries())
            if (entry.Name == interface && !link)
                link = &entry;
    } else if (const auto local = LocalIPv4Address()) {
        if (const auto address = ParseHostAddress(Trim(*local)))
            link = interfaces->HomeOf(ToWire(*address));
    }
    if (!link)
        return Error(interface.empty() ? "the local address is on no interface; give --interface"
                                       : "no IPv4 interface is called " + interface);
    if (!link->Up)
        return Error(link->Name + " is down: nothing was sent", TErrorCode::LinkDown);
    if (!link->Mac)
        return Error(link->Name + " has no Ethernet address: DHCP cannot be asked there");
    return *link;
}

} // namespace

int AskDhcpServersCommand(const std::string& interface) {
    const auto link = LinkOf(interface);
    if (!link) {
        std::fprintf(stderr, "lumvex-scan: %s\n", link.Reason().c_str());
        return 1;
    }
    std::string notPermitted;
    if (!NetRawCapability::Permitted(notPermitted)) {
        std::fprintf(stderr,
                     "lumvex-scan: asking the DHCP servers needs a packet socket (CAP_NET_RAW): "
                     "%s\n",
                     notPermitted.c_str());
        return 1;
    }
    TDhcpServerQuery query;
    query.IfIndex = link->Index;
    query.Mac = *link->Mac;
    const auto offers = AskDhcpServers(query);
    if (!offers) {
        std::fprintf(stderr, "lumvex-scan: cannot ask the DHCP servers on %s: %s\n",
                     link->Name.c_str(), offers.Reason().c_str());
        return 1;
    }
    for (const TDhcpOffer& offer : *offers)
        std::fputs(DhcpOfferLine(offer).c_str(), stdout);
    if (offers->empty()) {
        std::fprintf(stderr, "lumvex-scan: no DHCP server answered on %s within %lld s\n",
                     link->Name.c_str(), static_cast<long long>(DhcpOfferWait.count() / 1000));
        return 1;
    }
    if (offers->size() > 1) {
        std::fprintf(stderr, "lumvex-scan: warning: %s\n", DhcpServersNotice(*offers).c_str());
        return 3;
    }
    return 0;
}
