/*
 * Settles on one interface, asks for DHCP offers there and prints them to stdout, with errors and
 * warnings on stderr, and returns 0 for a single offer, 3 for several and 1 for none or a failure.
 */
#include "LumvexScanDhcp.h"

#include "platform/net/LocalAddress.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/ProbeHelperDhcp.h"
#include "scan/AddressFormat.h"
#include "scan/DhcpServerReport.h"
#include "scan/ScanTarget.h"

#include <cstdio>
#include <optional>

namespace {

// The interface asked for, else the one the local address belongs to.
TResult<std::string> LinkOf(const std::string& interface) {
    if (!interface.empty())
        return interface;
    auto interfaces = TNetInterfaces::Snapshot();
    if (!interfaces)
        return interfaces.Err();
    // No local address, one that does not parse and one that no interface holds all fall through
    // to the same error below.
    if (const auto local = LocalIPv4Address())
        if (const auto address = ParseHostAddress(Trim(*local)))
            if (const TNetInterface* home = interfaces->HomeOf(ToWire(*address)))
                return home->Name;
    return Error("the local address is on no interface; give --interface");
}

} // namespace

int AskDhcpServersCommand(const std::string& interface) {
    const auto link = LinkOf(interface);
    if (!link) {
        std::fprintf(stderr, "lumvex-scan: %s\n", link.Reason().c_str());
        return 1;
    }
    const auto offers = AskDhcpServersOn(*link);
    if (!offers) {
        std::fprintf(stderr, "lumvex-scan: cannot ask the DHCP servers on %s: %s\n", link->c_str(),
                     offers.Reason().c_str());
        return 1;
    }
    for (const TDhcpOffer& offer : *offers)
        std::fputs(DhcpOfferLine(offer).c_str(), stdout);
    // An empty list is a successful request that nobody answered, so it is told apart from the
    // failure above.
    if (offers->empty()) {
        // The division drops any fraction: a count of 2500 would print as 2.
        std::fprintf(stderr, "lumvex-scan: no DHCP server answered on %s within %lld s\n",
                     link->c_str(), static_cast<long long>(DhcpOfferWait.count() / 1000));
        return 1;
    }
    if (offers->size() > 1) {
        std::fprintf(stderr, "lumvex-scan: warning: %s\n", DhcpServersNotice(*offers).c_str());
        return 3;
    }
    return 0;
}
