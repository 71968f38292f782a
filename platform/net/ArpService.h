#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One ARP question per address: did the address answer, and from which hardware address.
using TMacAddress = std::array<std::uint8_t, 6>;

enum class TProbeOutcome {
    Answered,    // an ARP reply came from the address, or the address is this machine's own
    NotAnswered, // no reply
    Failed,      // not a statement about the address: the mechanism itself broke (no socket, no
                 // rtnetlink), or the address lies on no directly connected subnet (nothing sent)
};

struct TProbeResult {
    TProbeOutcome Outcome = TProbeOutcome::NotAnswered;
    std::optional<TMacAddress> Mac; // known for answers from the wire
    std::string Error;              // Failed: why the mechanism could not answer
    // Answered only from a neighbour entry that nothing of this probe confirmed: the age of
    // that entry's last confirmation. Empty for a present-tense answer.
    std::optional<std::chrono::milliseconds> CacheAge;
    // Further, different hardware addresses that answered for the address in the same reply
    // window (an address conflict); only the fast path can see them.
    std::vector<TMacAddress> OtherMacs;
};

enum class TProbeMethod {
    Fast,         // ARP requests on a packet socket (needs CAP_NET_RAW)
    Unprivileged, // kernel neighbour resolution, read back over rtnetlink
};

class IArpService {
public:
    virtual ~IArpService() = default;
    // Called by up to 254 threads at once; blocks for at most a few seconds.
    // address: IPv4 in network byte order.
    virtual TProbeResult Probe(std::uint32_t address) = 0;
    virtual TProbeMethod Method() const = 0;
    // Name of the interface whose directly connected subnet holds the address, if any.
    virtual std::optional<std::string> InterfaceFor(std::uint32_t address) const = 0;
};

struct TArpServiceOpen {
    std::unique_ptr<IArpService> Service; // null when neither method can work here
    std::string Error;                    // why, when Service is null
};

// Fast method when the process holds CAP_NET_RAW, the unprivileged one otherwise. The service
// reads the interfaces once, when it opens: open one per run.
TArpServiceOpen OpenArpService();

// The given method only; a null Service with an Error when it cannot work here.
TArpServiceOpen OpenArpService(TProbeMethod method);
