/*
 * Plans for one link in two passes: the first takes the link and its multicast list from the
 * addresses in use, the second draws the direct questions from that list.
 */
#include "platform/net/DeviceQuery.h"

#include <algorithm>

std::optional<TDeviceQueryPlan> PlanDeviceQuery(const TNetInterfaces& interfaces,
                                                const TDeviceNameRequest& request) {
    std::optional<TDeviceQueryPlan> plan;
    for (const std::uint32_t address : request.InUse) {
        const TNetInterface* link = interfaces.OnLinkInterfaceFor(address);
        if (!link)
            continue;
        if (!plan)
            plan = TDeviceQueryPlan{link->Index, link->Address, {}, {}};
        // Holds for the address that has just created the plan, so a returned plan has at least
        // one multicast address.
        if (link->Index == plan->IfIndex)
            plan->Multicast.push_back(address);
    }
    if (!plan)
        return plan;
    for (const std::uint32_t address : request.Answered) {
        // Searching the multicast list keeps out an answered address that is on another link or
        // missing from InUse.
        const bool onLink = std::find(plan->Multicast.begin(), plan->Multicast.end(), address) !=
                            plan->Multicast.end();
        if (onLink && !interfaces.OwnerOf(address))
            plan->Unicast.push_back(address);
    }
    return plan;
}
