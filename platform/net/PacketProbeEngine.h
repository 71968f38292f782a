#pragma once

#include "platform/base/Result.h"
#include "platform/net/ArpService.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/PacketLink.h"
#include "platform/net/ProbeClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Probes a whole run of addresses of one interface with one packet socket and one thread: up
// to four requests per address (paced, two to one without evidence of a device), in rounds
// across the targets, and each address's replies taken until a reply window after its last
// request. The state of an address is one small entry of
// a flat table, so a /16 costs about a megabyte.
class TPacketProbeEngine {
public:
    using TLinkOpener = TArpLinkOpener;

    // Starts probing every target: each a host address of link's directly connected subnet,
    // given once (an error before anything is sent otherwise). The link's own address is in
    // use whatever comes; it is asked anyway, and another device answering for it is a conflict.
    // sink is called exactly once per target, from the engine thread, as soon as that target is
    // settled; done once, after the last sink call, from the engine thread. An error when
    // nothing could start (no socket, no thread, no capability).
    static TResult<std::unique_ptr<TPacketProbeEngine>>
    Start(const TNetInterface& link, std::vector<std::uint32_t> targets, TProbeRunOptions options,
          TProbeSink sink, std::function<void()> done, TLinkOpener openLink = OpenAllArpLink,
          IProbeClock& clock = SteadyProbeClock());
    // Stops the thread promptly (it only ever waits in a poll that the stop wakes) without
    // waiting for it: the run that started it does. Neither sink nor done is called once this
    // returns. It may be called from sink or done.
    ~TPacketProbeEngine();
    TPacketProbeEngine(const TPacketProbeEngine&) = delete;
    TPacketProbeEngine& operator=(const TPacketProbeEngine&) = delete;

    std::uint64_t FramesSent() const; // ARP requests sent so far

private:
    class TRun;
    explicit TPacketProbeEngine(std::shared_ptr<TRun> run);

    // Shared with the engine thread, which ends a moment after this object.
    std::shared_ptr<TRun> FRun;
};
