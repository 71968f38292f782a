#pragma once

#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"

#include <array>
#include <functional>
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

// A run of many probes handed to one engine at once.
struct TProbeRunOptions {
    int Rate = 0; // most ARP requests sent in any one second; 0 = as fast as designed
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
    // Called by up to 254 threads at once; blocks for at most a few seconds.
    // address: IPv4 in network byte order.
    virtual TProbeResult Probe(std::uint32_t address) = 0;
    virtual TProbeMethod Method() const = 0;
    // Name of the interface whose directly connected subnet holds the address, if any.
    virtual std::optional<std::string> InterfaceFor(std::uint32_t address) const = 0;
    // ARP requests one probe may cost on the wire: what a rate has to budget for each.
    virtual int RequestsPerProbe() const { return 1; }
    // Probes every address on the service's own engine, when it has one: each is reported to
    // sink as it settles, then done is called; the run stops when the handle is dropped. An
    // error when the service has no engine: each address is then probed with Probe.
    virtual TResult<std::shared_ptr<void>> StartRun(std::vector<std::uint32_t> addresses,
                                                   const TProbeRunOptions& options,
                                                   TProbeSink sink, std::function<void()> done) {
        (void)addresses, (void)options, (void)sink, (void)done;
        return Error("this method probes one address at a time");
    }
};

// Which interfaces a service may use: every one, or the one named.
struct TArpServiceScope {
    std::string Interface; // empty: every interface
};

// Fast method when the process holds CAP_NET_RAW, the unprivileged one otherwise; the reason
// when neither can work here. The service reads the interfaces once, when it opens: open one
// per run.
TResult<std::unique_ptr<IArpService>> OpenArpService(const TArpServiceScope& scope = {});

// The given method only.
TResult<std::unique_ptr<IArpService>> OpenArpService(TProbeMethod method,
                                                     const TArpServiceScope& scope = {});
