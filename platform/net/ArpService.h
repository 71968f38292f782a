#pragma once

#include "platform/base/MacAddress.h"
#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"
#include "platform/net/ProbeRate.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One ARP question per address: did the address answer, and from which hardware address.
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

class TRequestBudget;

// A run of many probes handed to one engine at once.
struct TProbeRunOptions {
    TProbeRate Rate; // unpaced: as fast as designed
    // The run's count of requests when several engines share one rate; without it, a paced
    // engine counts its own requests against Rate.
    std::shared_ptr<TRequestBudget> Budget;
    // Paced only: the addresses (network byte order) with evidence of a device, such as the
    // history having seen them in use. Each of them gets every try, as does one that another
    // station asks for during the run; any other address two, which is where a paced run
    // spends less than an unpaced one.
    std::vector<std::uint32_t> Likely;
    // Starts the thread of an engine: the run it belongs to stops it and waits for it. An
    // engine cannot start without it.
    TStartWorker StartWorker;
};

// Called once per address (network byte order) as soon as it is settled, from the engine's
// thread.
using TProbeSink = std::function<void(std::uint32_t address, TProbeResult result)>;

enum class TProbeMethod {
    Fast,         // ARP requests on a packet socket (needs CAP_NET_RAW)
    Unprivileged, // kernel neighbour resolution, read back over rtnetlink
};

class IArpService {
public:
    virtual ~IArpService() = default;
    // Called by up to 254 threads at once; blocks for at most a few seconds, or until stop
    // where the wait can see it (Failed then). address: IPv4 in network byte order.
    virtual TProbeResult Probe(std::uint32_t address, const TWorkerStop& stop) = 0;
    virtual TProbeMethod Method() const = 0;
    // Name of the interface whose directly connected subnet holds the address, if any.
    virtual std::optional<std::string> InterfaceFor(std::uint32_t address) const = 0;
    // Why what this service's probes did not hear says nothing of the addresses: a link it
    // asked on is down now, or lost its carrier since its first probe there; none when every
    // link held. Asked once the run has ended.
    virtual std::optional<std::string> LinkLost() const { return std::nullopt; }
    // ARP requests one probe may cost on the wire: what a rate has to budget for each.
    virtual int RequestsPerProbe() const { return 1; }
    // Whether the service has an engine of its own that probes many addresses at once
    // (StartRun); without one, each address is probed with Probe.
    virtual bool HasEngine() const { return false; }
    // Only with an engine: probes every address on it, reports each to sink as it settles,
    // then calls done; the run stops when the handle is dropped.
    virtual std::shared_ptr<void> StartRun(std::vector<std::uint32_t> addresses,
                                           const TProbeRunOptions& options, TProbeSink sink,
                                           std::function<void()> done) {
        (void)addresses, (void)options, (void)sink, (void)done;
        assert(!"StartRun on a service without an engine");
        return nullptr;
    }
};

// Which interfaces a service may use: every one, or the one named.
struct TArpServiceScope {
    std::string Interface; // empty: every interface
};
