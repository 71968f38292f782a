/*
 * Lets a watch read ARP packets through a helper process behind the IArpLink interface. Opening
 * resolves the interface index to a name, starts a helper in Watch mode and wraps it. From then on
 * the descriptor and receives pass straight to the helper, and both send calls fail with EPERM.
 */
#include "platform/net/ProbeHelperLink.h"

#include "platform/net/ProbeHelper.h"

#include <net/if.h>

#include <cerrno>

namespace {

class TProbeHelperLink : public IArpLink {
public:
    explicit TProbeHelperLink(std::unique_ptr<TProbeHelper> helper) : FHelper(std::move(helper)) {}

    int Fd() const override { return FHelper->Fd(); }

    ssize_t Receive(std::span<std::byte> buffer, TFrameOrigin& origin) override {
        return FHelper->ReceivePacket<TProbeHelperPacket>(buffer, origin);
    }

    bool SendBroadcast(std::span<const std::byte>) override { return Refuse(); }
    bool TrySendBroadcast(std::span<const std::byte>) override { return Refuse(); }

private:
    // A watch sends nothing, so its helper takes nothing to send.
    static bool Refuse() {
        errno = EPERM;
        return false;
    }

    std::unique_ptr<TProbeHelper> FHelper;
};

} // namespace

TResult<std::unique_ptr<IArpLink>> OpenProbeHelperLink(const std::string& helperPath,
                                                       unsigned ifindex) {
    char name[IF_NAMESIZE] = {};
    // The request carries a name, so the index is resolved first; an index without an interface
    // fails here, before a process is started.
    if (!if_indextoname(ifindex, name))
        return SystemError("interface " + std::to_string(ifindex), errno);
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::Watch;
    request.Interface = name;
    auto helper = TProbeHelper::Start(helperPath, request);
    if (!helper)
        return helper.Err();
    return std::unique_ptr<IArpLink>(std::make_unique<TProbeHelperLink>(std::move(*helper)));
}
