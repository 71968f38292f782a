#include "platform/net/ArpServiceBase.h"

#include <atomic>

std::optional<TProbeResult> TArpServiceBase::AnswerWithoutProbe(std::uint32_t address,
                                                                const TNetInterface*& link) const {
    // The wire never answers a request for one's own address, yet the address is in use.
    if (const TNetInterface* owner = FInterfaces.OwnerOf(address))
        return TProbeResult{TProbeOutcome::Answered, owner->Mac};
    if ((link = FInterfaces.OnLinkInterfaceFor(address)))
        return std::nullopt;
    // Nothing may be sent there, so nothing is known of it; unknown is not free.
    TProbeResult unknown{TProbeOutcome::Failed, std::nullopt};
    const TNetInterface* down = FInterfaces.DownInterfaceFor(address);
    unknown.Error = down ? down->Name + " is down: nothing sent"
                         : "not on a directly connected subnet: nothing sent";
    return unknown;
}

const TNetInterface* TArpServiceBase::OwnArpLinkOf(std::uint32_t address) const {
    const TNetInterface* owner = FInterfaces.OwnerOf(address);
    return owner && owner->Mac && !owner->NoArp && !owner->Loopback && owner->Index != 0 ? owner
                                                                                         : nullptr;
}

TProbeResult TArpServiceBase::Probe(std::uint32_t address, const TWorkerStop& stop) {
    const TNetInterface* link = nullptr;
    if (auto answer = AnswerWithoutProbe(address, link))
        return std::move(*answer);
    if (auto down = LinkDown(*link)) // a request it drops unsent says nothing
        return {TProbeOutcome::Failed, std::nullopt, std::move(*down)};
    return ProbeOnLink(*link, address, stop);
}

std::optional<std::string> TArpServiceBase::InterfaceFor(std::uint32_t address) const {
    if (const TNetInterface* link = FInterfaces.OnLinkInterfaceFor(address))
        return link->Name;
    return std::nullopt;
}

std::optional<std::string> TArpServiceBase::LinkDown(const TNetInterface& link) {
    if (!FReadLink)
        return std::nullopt;
    auto state = FReadLink(link.Index);
    if (!state)
        return "cannot tell whether " + link.Name + " is up: " + state.Reason();
    if (state->Name.empty())
        state->Name = link.Name;
    auto down = LinkDownReason(*state);
    std::lock_guard guard(FLinkLock);
    FLinksAtStart.try_emplace(link.Index, std::move(*state));
    return down;
}

std::optional<std::string> TArpServiceBase::LinkLost() const {
    std::lock_guard guard(FLinkLock);
    for (const auto& [index, start] : FLinksAtStart) {
        auto end = FReadLink(index);
        if (!end)
            return "cannot tell whether " + start.Name + " stayed up: " + end.Reason();
        if (auto lost = LinkLostReason(start, *end))
            return lost;
    }
    return std::nullopt;
}

namespace {
// Calls done once every part of a run has ended, whichever thread ends last.
struct TRunParts {
    std::atomic<std::size_t> Left;
    std::function<void()> Done;
    void PartDone() {
        if (Left.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Done();
    }
};
} // namespace

std::shared_ptr<void> TArpServiceBase::StartRunOnLinks(const std::vector<std::uint32_t>& addresses,
                                                       TProbeSink sink, std::function<void()> done,
                                                       const TLinkRunStarter& start) {
    std::map<unsigned, std::pair<const TNetInterface*, std::vector<std::uint32_t>>> links;
    for (const std::uint32_t address : addresses) {
        const TNetInterface* link = nullptr;
        auto answer = AnswerWithoutProbe(address, link);
        // This machine's own address on an ARP link is asked too: another device answering for
        // it is a conflict.
        if (answer && answer->Outcome == TProbeOutcome::Answered)
            link = OwnArpLinkOf(address);
        if (answer && !link)
            sink(address, std::move(*answer));
        else
            links[link->Index].first = link, links[link->Index].second.push_back(address);
    }
    // One part per link and one for this call, so done never comes before every link ran.
    auto parts = std::make_shared<TRunParts>();
    parts->Left = links.size() + 1;
    parts->Done = std::move(done);
    auto runs = std::make_shared<std::vector<std::shared_ptr<void>>>();
    for (auto& [index, group] : links) {
        const auto& [link, targets] = group;
        // A link down would drop every request unsent and without an error.
        const auto down = LinkDown(*link);
        auto run = down ? TResult<std::shared_ptr<void>>(Error(*down))
                        : start(*link, targets, sink, [parts] { parts->PartDone(); });
        if (run) {
            runs->push_back(std::move(*run));
            continue;
        }
        // Nothing was sent there: the addresses are unknown, not free.
        for (const std::uint32_t address : targets)
            sink(address, TProbeResult{TProbeOutcome::Failed, std::nullopt, run.Reason()});
        parts->PartDone();
    }
    parts->PartDone();
    return std::shared_ptr<void>(std::move(runs));
}

std::shared_ptr<void> TArpEngineServiceBase::StartRun(std::vector<std::uint32_t> addresses,
                                                      const TProbeRunOptions& options,
                                                      TProbeSink sink, std::function<void()> done) {
    return StartRunOnLinks(addresses, std::move(sink), std::move(done),
                           [&](const TNetInterface& link, std::vector<std::uint32_t> targets,
                               TProbeSink linkSink, std::function<void()> partDone) {
                               return StartOnLink(link, std::move(targets), options,
                                                  std::move(linkSink), std::move(partDone));
                           });
}
