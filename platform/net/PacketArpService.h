#pragma once

#include "platform/net/ArpReplyListener.h"
#include "platform/net/ArpServiceBase.h"
#include "platform/net/PacketLink.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// ARP requests of our own on a packet socket (needs CAP_NET_RAW). The probes on an interface
// share one socket and its listener, opened by the first probe there and closed when the last
// one waiting on it ends; a listener that died is so replaced once no probe waits on it.
class TPacketArpService : public TArpEngineServiceBase {
public:
    using TLinkOpener = TArpLinkOpener;

    explicit TPacketArpService(TNetInterfaces interfaces, TLinkOpener openLink = OpenAllArpLink,
                               IProbeClock& clock = SteadyProbeClock())
        : TArpEngineServiceBase(std::move(interfaces)), FOpenLink(std::move(openLink)),
          FClock(clock) {}

    // True when this process holds CAP_NET_RAW (permitted); otherwise errorText says why.
    static bool Available(std::string& errorText);

protected:
    // Its engine on one interface the addresses lie on (one socket and one thread each).
    TResult<std::shared_ptr<void>> StartOnLink(const TNetInterface& link,
                                               std::vector<std::uint32_t> targets,
                                               const TProbeRunOptions& options, TProbeSink sink,
                                               std::function<void()> partDone) override;
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address,
                             const TWorkerStop& stop) override;

private:
    TProbeResult ProbeWith(TArpReplyListener& listener, const TNetInterface& link,
                           std::uint32_t address, const std::stop_token& stop);
    std::shared_ptr<TArpReplyListener> ListenerFor(unsigned ifindex, std::string& error);
    void Release(unsigned ifindex, std::shared_ptr<TArpReplyListener> listener);

    TLinkOpener FOpenLink;
    IProbeClock& FClock;
    std::mutex FLock;
    // Shared with the probes using them; copies are taken and dropped under FLock only.
    std::map<unsigned, std::shared_ptr<TArpReplyListener>> FListeners;
};
