/*
 * Looks up an interface's IPv4 default gateway and a neighbour's MAC in the kernel's text tables
 * under /proc. The two lookups read a table whole and pass its text to the parsers, which split it
 * into rows of words and skip rows that are too short, belong to another interface or hold
 * unreadable numbers. A table that cannot be opened reads as empty text, so it gives nullopt just
 * as a table without a match does.
 */
#include "platform/net/Gateway.h"

#include "platform/base/MacAddress.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <net/route.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace {

std::string ReadText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A blank line gives an empty row, so callers check the row's size before they index it.
std::vector<std::vector<std::string>> Rows(std::string_view table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line); // the column titles
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The whole text must be the number: "12x" stops after two of three characters and gives nullopt.
// Empty or overflowing text makes stoul throw, which ends in nullopt too.
std::optional<unsigned long> Number(const std::string& text, int base) {
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used, base);
        if (used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> ParseDefaultGateway(std::string_view routeTable,
                                                 std::string_view ifname) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the addresses are the
    // kernel's network-order words printed in hex, so they read back as stored.
    std::optional<std::uint32_t> best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    for (const auto& row : Rows(routeTable)) {
        if (row.size() < 8 || row[0] != ifname)
            continue;
        const auto destination = Number(row[1], 16), gateway = Number(row[2], 16);
        const auto flags = Number(row[3], 16), metric = Number(row[6], 10);
        const auto mask = Number(row[7], 16);
        // Destination 0 with mask 0 is the default route. Both flags must be set, so a default
        // route that is up but has no next hop is passed over.
        if (!destination || !gateway || !flags || !metric || !mask || *destination != 0 ||
            *mask != 0 || (*flags & (RTF_UP | RTF_GATEWAY)) != (RTF_UP | RTF_GATEWAY))
            continue;
        // Equal metrics keep the earlier row: of 600, 100, 100 the second is taken.
        if (!best || *metric < bestMetric) {
            best = static_cast<std::uint32_t>(*gateway);
            bestMetric = *metric;
        }
    }
    return best;
}

std::optional<TMacAddress> ParseNeighbourMac(std::string_view arpTable, std::uint32_t address,
                                             std::string_view ifname) {
    // IP address, HW type, Flags, HW address, Mask, Device.
    for (const auto& row : Rows(arpTable)) {
        if (row.size() < 6 || row[5] != ifname || inet_addr(row[0].c_str()) != address)
            continue;
        const auto flags = Number(row[2], 16);
        const auto mac = ParseMac(row[3]);
        // An entry still being resolved lacks ATF_COM, so its placeholder address is not returned.
        if (flags && (*flags & ATF_COM) && mac && *mac != TMacAddress{})
            return mac;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> DefaultGatewayOf(const std::string& ifname) {
    return ParseDefaultGateway(ReadText("/proc/net/route"), ifname);
}

std::optional<TMacAddress> NeighbourMacOf(std::uint32_t address, const std::string& ifname) {
    return ParseNeighbourMac(ReadText("/proc/net/arp"), address, ifname);
}
