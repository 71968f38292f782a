/*
 * Picks the IPv4 address to give for this machine. Candidates come from resolving the host name,
 * from the default route's interface and from the interface list; one shared chooser takes the
 * first usable one, which is then written as dotted text. The public entry points differ only in
 * which sources they fill in, so the one that leaves out the host name never waits for a resolver.
 */
#include "platform/net/LocalAddress.h"

#include "platform/net/IPv4Text.h"
#include "platform/net/NetInterfaces.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace {

bool Usable(std::uint32_t address) {
    const std::uint32_t host = ntohl(address);
    return host != 0 && (host >> 24) != 127;
}

std::vector<std::uint32_t> HostNameAddresses() {
    char name[256] = {};
    // The last byte of the zeroed buffer is withheld, so the name stays terminated even when it is
    // cut.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo* raw = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &raw) != 0)
        return {};
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(raw, &freeaddrinfo);
    std::vector<std::uint32_t> addresses;
    for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addr)
            addresses.push_back(
                reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    return addresses;
}

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::optional<std::uint32_t> ChooseLocalAddress(const TLocalAddressCandidates& candidates) {
    for (std::uint32_t address : candidates.HostName)
        if (Usable(address))
            return address;
    if (candidates.DefaultRoute && Usable(*candidates.DefaultRoute))
        return candidates.DefaultRoute;
    for (std::uint32_t address : candidates.Interfaces)
        if (Usable(address))
            return address;
    return std::nullopt;
}

std::optional<std::string> DefaultRouteInterface(std::string_view procNetRoute) {
    constexpr unsigned long RouteUp = 0x1; // RTF_UP
    std::istringstream lines{std::string(procNetRoute)};
    std::string line;
    std::getline(lines, line); // column titles
    std::optional<std::string> best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, mask;
        unsigned long flags = 0, refCount = 0, use = 0, metric = 0;
        // The flags column is hexadecimal but the counters and the metric are decimal, so the base
        // is switched back after it; left on hex, a metric of 100 would be read as 256.
        fields >> interface >> destination >> gateway >> std::hex >> flags >> std::dec >>
            refCount >> use >> metric >> mask;
        if (!fields || destination != "00000000" || mask != "00000000" || !(flags & RouteUp))
            continue;
        // The lowest metric wins and a tie keeps the earlier line. Testing best first lets a route
        // with the largest possible metric still be taken.
        if (!best || metric < bestMetric) {
            best = interface;
            bestMetric = metric;
        }
    }
    return best;
}

namespace {

void AddInterfaceCandidates(TLocalAddressCandidates& candidates) {
    const auto interfaces = TNetInterfaces::Snapshot();
    // Without a snapshot both interface sources stay empty, and the choice falls to the host name
    // candidates, if there are some.
    if (!interfaces)
        return;
    const auto routeInterface = DefaultRouteInterface(ReadFile("/proc/net/route"));
    for (const TNetInterface& entry : interfaces->Entries()) {
        if (!entry.Up || entry.Loopback)
            continue;
        // Only the first entry of the route's interface becomes the default route candidate.
        if (routeInterface && entry.Name == *routeInterface && !candidates.DefaultRoute)
            candidates.DefaultRoute = entry.Address;
        candidates.Interfaces.push_back(entry.Address);
    }
}

std::optional<std::string> Chosen(const TLocalAddressCandidates& candidates) {
    const auto chosen = ChooseLocalAddress(candidates);
    if (!chosen)
        return std::nullopt;
    return DottedIPv4(*chosen);
}

} // namespace

std::optional<std::string> LocalIPv4Address() {
    TLocalAddressCandidates candidates;
    candidates.HostName = HostNameAddresses();
    AddInterfaceCandidates(candidates);
    return Chosen(candidates);
}

std::optional<std::string> InterfaceIPv4Address() {
    TLocalAddressCandidates candidates;
    AddInterfaceCandidates(candidates);
    return Chosen(candidates);
}

std::optional<std::string> HostNameIPv4Address() {
    return Chosen({.HostName = HostNameAddresses()});
}
