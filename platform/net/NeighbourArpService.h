#pragma once

#include "platform/net/ArpServiceBase.h"
#include "platform/net/ArpTimings.h"
#include "platform/net/NeighbourMonitor.h"

#include <chrono>
#include <functional>
#include <memory>

// How long the kernel takes to give up on an address on one interface, and the probe's own
// waits around that.
struct TNeighbourTimes {
    std::chrono::milliseconds Resolve;   // from no entry (or FAILED) to FAILED
    std::chrono::milliseconds Reconfirm; // from STALE through DELAY and PROBE to FAILED
    std::chrono::milliseconds Margin = ArpTimings::NeighbourMargin;
    std::chrono::milliseconds Requery = ArpTimings::NeighbourRequery;
    std::chrono::milliseconds ReplyWait = ArpTimings::NeighbourReplyWait;
};

// The datagram that makes the kernel resolve an address, kept while the probe runs.
class INeighbourDatagram {
public:
    virtual ~INeighbourDatagram() = default;
    // True once the address itself answered (an ICMP error from the address, such as port
    // unreachable, or an echo reply): proof that it is there now. Sends again now and then
    // while waiting.
    virtual bool WaitForReply(std::chrono::steady_clock::time_point until) = 0;
};

// What the unprivileged method needs of the system besides its rtnetlink socket.
struct TNeighbourSystem {
    // Sends the datagram that makes the kernel resolve the address; null when it could not.
    std::function<std::unique_ptr<INeighbourDatagram>(const TNetInterface& link,
                                                      std::uint32_t address)>
        Trigger;
    std::function<TNeighbourTimes(const TNetInterface& link)> Times;
};

// The kernel's: an empty UDP datagram to a port nobody serves (with an ICMP echo where this
// user may send one), and the interface's neighbour settings.
TNeighbourSystem KernelNeighbourSystem();

// Needs no privilege: a datagram to the on-link address makes the kernel resolve it, and the
// neighbour entry's outcome is read back over one rtnetlink socket shared by every probe.
class TNeighbourArpService : public TArpServiceBase {
public:
    // The reason when the method cannot work here.
    static TResult<std::unique_ptr<TNeighbourArpService>> Open(TNetInterfaces interfaces);
    // The same on a given socket and system (recorded messages in tests).
    static TResult<std::unique_ptr<TNeighbourArpService>>
    Open(TNetInterfaces interfaces, std::unique_ptr<INeighbourSocket> socket,
         TNeighbourSystem system);

    TProbeMethod Method() const override { return TProbeMethod::Unprivileged; }
    // The kernel's solicitations of one resolution (its default count; a second apart), and one
    // more for an entry it confirms again.
    int RequestsPerProbe() const override { return ArpTimings::DefaultMcastSolicit + 1; }

protected:
    // Ends within the kernel's resolution, stop or not.
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                             const TWorkerStop& stop) override;

private:
    TNeighbourArpService(TNetInterfaces interfaces, std::unique_ptr<TNeighbourMonitor> monitor,
                         TNeighbourSystem system);

    std::unique_ptr<TNeighbourMonitor> FMonitor;
    TNeighbourSystem FSystem;
};
