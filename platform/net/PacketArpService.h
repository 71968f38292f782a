#pragma once

#include "platform/net/ArpReplyListener.h"
#include "platform/net/ArpServiceBase.h"
#include "platform/net/PacketLink.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// ARP requests of our own on a packet socket (needs CAP_NET_RAW). The probes on an interface
// share one socket and its listener, opened on the first probe there.
class TPacketArpService : public TArpServiceBase {
public:
    // Opens the link of one interface (by index); null, with the reason, when it cannot.
    using TLinkOpener = std::function<std::unique_ptr<IArpLink>(unsigned, std::string&)>;

    explicit TPacketArpService(TNetInterfaces interfaces, TLinkOpener openLink = OpenPacketLink)
        : TArpServiceBase(std::move(interfaces)), FOpenLink(std::move(openLink)) {}

    // True when this process holds CAP_NET_RAW (permitted); otherwise errorText says why.
    static bool Available(std::string& errorText);

    TProbeMethod Method() const override { return TProbeMethod::Fast; }

protected:
    TProbeResult ProbeOnLink(const TNetInterface& link, std::uint32_t address) override;

private:
    TArpReplyListener* ListenerFor(unsigned ifindex, std::string& error);

    TLinkOpener FOpenLink;
    std::mutex FLock;
    std::map<unsigned, std::unique_ptr<TArpReplyListener>> FListeners;
};
