#include "platform/net/NetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace {

using TIfAddrsPtr = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

std::uint32_t Ipv4Of(const sockaddr* address) {
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

struct TLinkInfo {
    unsigned Index = 0;
    std::optional<TMacAddress> Mac;
};

// Interface index and Ethernet address come with the AF_PACKET entries of getifaddrs.
std::map<std::string, TLinkInfo> LinkInfos(const ifaddrs* list) {
    std::map<std::string, TLinkInfo> links;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // An interface without an Ethernet address still gets an entry, with its index and no Mac.
        TLinkInfo& info = links[entry->ifa_name];
        info.Index = static_cast<unsigned>(link->sll_ifindex);
        if (link->sll_hatype == ARPHRD_ETHER && link->sll_halen == 6) {
            TMacAddress mac{};
            std::memcpy(mac.data(), link->sll_addr, mac.size());
            info.Mac = mac;
        }
    }
    return links;
}

} // namespace

TResult<TNetInterfaces> TNetInterfaces::Snapshot() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return SystemError("getifaddrs", errno);
    }
    TIfAddrsPtr list(raw, &freeifaddrs);
    const auto links = LinkInfos(list.get());
    std::vector<TNetInterface> entries;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask)
            continue;
        TNetInterface item;
        item.Name = entry->ifa_name;
        item.Address = Ipv4Of(entry->ifa_addr);
        item.Mask = Ipv4Of(entry->ifa_netmask);
        item.Up = (entry->ifa_flags & IFF_UP) != 0;
        item.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        item.NoArp = (entry->ifa_flags & (IFF_NOARP | IFF_POINTOPOINT)) != 0;
        if (auto link = links.find(item.Name); link != links.end()) {
            item.Index = link->second.Index;
            item.Mac = link->second.Mac;
        } else {
            item.Index = if_nametoindex(entry->ifa_name);
        }
        entries.push_back(std::move(item));
    }
    return TNetInterfaces(std::move(entries));
}

const TNetInterface* TNetInterfaces::SubnetInterfaceFor(std::uint32_t address, bool up) const {
    const TNetInterface* best = nullptr;
    for (const TNetInterface& entry : FEntries) {
        if (entry.Up != up || entry.Loopback || entry.NoArp || !entry.Mac || entry.Index == 0)
            continue;
        if ((address & entry.Mask) != (entry.Address & entry.Mask))
            continue;
        const std::uint32_t hostPart = ntohl(address & ~entry.Mask);
        const std::uint32_t hostMax = ntohl(~entry.Mask);
        // /31 and /32 subnets have no network or broadcast address of their own.
        if (hostMax > 1 && (hostPart == 0 || hostPart == hostMax))
            continue;
        if (!best || std::popcount(entry.Mask) > std::popcount(best->Mask))
            best = &entry;
    }
    return best;
}

// Loopback and no-ARP entries count here, unlike in OnLinkInterfaceFor; the first match wins.
const TNetInterface* TNetInterfaces::OwnerOf(std::uint32_t address) const {
    for (const TNetInterface& entry : FEntries)
        if (entry.Up && entry.Address == address)
            return &entry;
    return nullptr;
}
