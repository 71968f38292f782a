#pragma once

#include "platform/net/DnsWire.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A host name a machine made up rather than a person: its first label holds a run of at least
// 12 hexadecimal digits, dashes between them allowed, with a decimal digit among them (a UUID,
// a MAC, a serial number), as media receivers publish.
bool IsMachineLikeName(std::string_view name);

// The friendly name a device publishes for one of its services (DNS-SD, RFC 6763): the
// instance label of "Living Room TV._http._tcp.local", for a device whose host name is
// machine-like. Each device holding such a name is asked directly, as a legacy unicast querier
// that gets the answers on its own port: its service types, the instances of each, and the
// host that serves each instance. An instance counts only when its server is the device's own
// host name, and when its label is a usable name that is not machine-like itself.
class TMdnsInstances {
public:
    // What one device is asked about at most, so that its answers cannot make it flood.
    static constexpr std::size_t MaxTypes = 8;
    static constexpr std::size_t MaxInstances = 16;

    // Holds a device's machine-like name (from its reverse answer) until an instance replaces it.
    void Hold(std::uint32_t address, const std::string& hostName);
    bool Holds(std::uint32_t address) const { return FHosts.count(address) > 0; }
    // A response from a held device: the instance name once one is settled; each is given once.
    std::optional<std::string> Take(std::uint32_t address, std::span<const std::byte> message);
    // The questions due (address and message), each asked once.
    std::vector<std::pair<std::uint32_t, std::vector<std::byte>>> Questions();
    // The held names no instance has replaced, for the end of the window.
    std::vector<std::pair<std::uint32_t, std::string>> Leftovers() const;

private:
    using TLabels = std::vector<std::string>; // lower case, outermost last
    struct TInstance {
        TLabels Name;
        std::vector<std::string> Spelt; // as the device spelt it, the instance label first
        std::optional<TLabels> Server;
        bool Asked = false;
    };
    struct THost {
        TLabels HostName;
        std::string Name; // as the device spelt it
        bool Settled = false;
        std::vector<TLabels> Types;       // in the order the device gave them
        std::vector<TInstance> Instances; // likewise
        std::vector<std::vector<std::byte>> Due;
    };
    // Takes in one record of a held device's response.
    static void Learn(THost& host, std::span<const std::byte> message,
                      const DnsWire::TRecord& record);
    std::map<std::uint32_t, THost> FHosts;
};
