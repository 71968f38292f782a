#include "platform/net/PacketProbeEngine.h"

#include "platform/base/FileDescriptor.h"
#include "platform/net/ArpConflict.h"
#include "platform/net/ArpFrame.h"
#include "platform/net/ArpTimings.h"
#include "platform/net/IPv4Text.h"
#include "platform/net/RequestBudget.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace {

using namespace ArpTimings;
using TTime = IProbeClock::TTime;

enum TSlotFlag : std::uint8_t {
    Target = 1,   // an address of the run
    Answered = 2, // a reply came from it
    Sent = 4,     // a request to it went out
    Extra = 8,    // the one request after its answer went out, or was given up
    Settled = 16, // handed to the sink
    Likely = 32,  // evidence of a device: a paced run gives it every try
    // Its first answer came after the shorter window of its last request: a device that
    // answers this late may have a second owner as late, so it keeps the full window.
    LateAnswer = 64,
};

// One address of the run.
struct TSlot {
    TTime LastTry{};   // when its last request went out or was given up
    TMacAddress Mac{}; // the first that answered
    std::uint8_t Tries = 0;
    std::uint8_t Flags = 0;
};
static_assert(sizeof(TSlot) == 16);

// When an address's window after one of its requests closes.
struct TDeadline {
    std::uint32_t Index;
    TTime At;
};

// The addresses of a run: index = address - first address, in host order.
struct TTable {
    std::uint32_t First = 0;
    std::vector<TSlot> Slots;
};

TResult<TTable> TableFor(const TNetInterface& link, const std::vector<std::uint32_t>& targets,
                         const std::vector<std::uint32_t>& likely) {
    const std::uint32_t hostMax = ntohl(~link.Mask);
    for (const std::uint32_t target : targets) {
        const std::uint32_t host = ntohl(target & ~link.Mask);
        // /31 and /32 subnets have no network or broadcast address of their own.
        const bool notHost = hostMax > 1 && (host == 0 || host == hostMax);
        if ((target & link.Mask) != (link.Address & link.Mask) || notHost)
            return Error(DottedIPv4(target) + " is no host address of the subnet of " + link.Name +
                         ": nothing sent");
    }
    TTable table;
    if (targets.empty())
        return table;
    const auto [low, high] = std::minmax_element(
        targets.begin(), targets.end(), [](auto a, auto b) { return ntohl(a) < ntohl(b); });
    table.First = ntohl(*low);
    table.Slots.resize(std::size_t(ntohl(*high) - table.First) + 1);
    for (const std::uint32_t target : targets) {
        TSlot& slot = table.Slots[ntohl(target) - table.First];
        if (slot.Flags & Target)
            return Error(DottedIPv4(target) + " is a target twice");
        slot.Flags = Target;
    }
    for (const std::uint32_t address : likely)
        if (const std::uint32_t index = ntohl(address) - table.First; index < table.Slots.size())
            table.Slots[index].Flags |= Likely;
    return table;
}

} // namespace

class TPacketProbeEngine::TRun {
public:
    TRun(const TNetInterface& link, TTable table, std::size_t targets, TProbeRunOptions options,
         TProbeSink sink, std::function<void()> done, std::unique_ptr<IArpLink> arpLink,
         IProbeClock& clock, TFileDescriptor stop)
        : FLink(std::move(arpLink)), FClock(clock), FStop(std::move(stop)), FSink(std::move(sink)),
          FDone(std::move(done)), FSenderMac(*link.Mac), FSenderIp(link.Address),
          FTable(std::move(table)), FUnsettled(targets), FBudget(std::move(options.Budget)) {
        if (!FBudget && options.Rate.Paced())
            FBudget = std::make_shared<TRequestBudget>(options.Rate);
    }

    void Run();
    void RequestStop() {
        FStopped = true;
        SignalEventFd(FStop.Get());
    }
    // Once this returns, neither sink nor done is called any more; from a callback, that one
    // returns first.
    void Stop() {
        RequestStop();
        std::lock_guard wait(FCalling);
    }

    std::atomic<std::uint64_t> FramesSent{0};

private:
    // When to come back to send: now when more are due, max when nothing is left to send.
    TTime SendDue();
    std::optional<std::uint32_t> NextToSend();
    void Tried(std::uint32_t index, TTime at, bool sent);
    void GiveUpSending(TTime now);
    void Deliver(std::uint32_t sender, const TMacAddress& mac);
    void AskedFor(std::uint32_t target);
    void Expire(TTime now);
    void MaybeSettle(std::uint32_t index, TTime now);
    void Settle(std::uint32_t index, TProbeResult result);
    void Fail(const std::string& reason);
    TProbeResult Answer(std::uint32_t index) const;
    bool WantsTry(const TSlot& slot) const;
    // In use (it answered in time, or it is this machine's own): only a second owner's
    // answer can still change it, and the shorter window after its requests is enough.
    bool InUse(std::uint32_t index) const {
        const std::uint8_t flags = FTable.Slots[index].Flags;
        return ((flags & Answered) && !(flags & LateAnswer)) || AddressOf(index) == FSenderIp;
    }
    std::uint32_t AddressOf(std::uint32_t index) const { return htonl(FTable.First + index); }

    std::unique_ptr<IArpLink> FLink;
    IProbeClock& FClock;
    TFileDescriptor FStop; // eventfd that ends the engine thread
    std::atomic<bool> FStopped{false};
    std::recursive_mutex FCalling; // held while sink or done runs
    TProbeSink FSink;
    std::function<void()> FDone;
    TMacAddress FSenderMac;
    std::uint32_t FSenderIp;
    TTable FTable;
    std::size_t FUnsettled;
    // Paced runs only: every request is counted here before it goes.
    std::shared_ptr<TRequestBudget> FBudget;
    // Hardware addresses after the first, of the few addresses that have more than one.
    std::unordered_map<std::uint32_t, std::vector<TMacAddress>> FOtherMacs;

    int FRound = 1; // the try being sent to each address in turn
    std::uint32_t FCursor = 0;
    // In time order, as the requests went out: FastReplyWindow after each request to an address
    // not known in use, InUseReplyWindow after one to an address that is.
    std::deque<TDeadline> FDeadlines;
    std::deque<TDeadline> FInUseDeadlines;
    // A token bucket of EngineBurst requests, one more every EngineFrameGap: the earliest time
    // the next request may go, whatever the budget allows.
    TTime FNextSend = TTime::min();
    // The send queue was full: the same request goes again at FRetryAt once the socket has
    // room, and the queue counts as stalled since FStallSince.
    bool FAwaitRoom = false;
    TTime FRetryAt{};
    std::optional<TTime> FStallSince;
    bool FGaveUp = false;
    std::string FSendError; // why the last request that was not taken failed
};

bool TPacketProbeEngine::TRun::WantsTry(const TSlot& slot) const {
    if (!(slot.Flags & Target) || (slot.Flags & Settled) || FGaveUp || slot.Tries >= EngineTries)
        return false;
    if (FBudget)
        return !(slot.Flags & Answered) && (slot.Tries < PacedTries || (slot.Flags & Likely));
    // Every owner of an address answers the same broadcast: unpaced, one more request after
    // the answer gives a second owner that lost the first one another chance.
    return !(slot.Flags & Answered) || !(slot.Flags & Extra);
}

void TPacketProbeEngine::TRun::Run() {
    // The waits between bursts are tens of microseconds; the default timer slack (50 us)
    // would stretch each of them.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    const auto deliver = [this](const TArpPacket& packet) {
        // Any ARP packet an address sends puts it in use: a device that only announces itself
        // does so in requests. Another station asking for an address is evidence of a device
        // there.
        if (IsDeviceMac(packet.SenderMac))
            Deliver(packet.SenderIp, packet.SenderMac);
        if (packet.Op == ArpProtocol::OpRequest)
            AskedFor(packet.TargetIp);
    };
    pollfd fds[] = {{FLink->Fd(), 0, 0}, {FStop.Get(), POLLIN, 0}};
    while (FUnsettled > 0 && !FStopped) {
        const TTime sendAt = SendDue();
        const TTime now = FClock.Now();
        Expire(now);
        if (FUnsettled == 0 || FStopped)
            break;
        const auto front = [](const std::deque<TDeadline>& deadlines) {
            return deadlines.empty() ? TTime::max() : deadlines.front().At;
        };
        const TTime until = std::min({sendAt, front(FDeadlines), front(FInUseDeadlines)});
        fds[0].events = POLLIN | (FAwaitRoom && now >= FRetryAt ? POLLOUT : 0);
        fds[0].revents = fds[1].revents = 0;
        if (FClock.Poll(fds, until) < 0 && errno != EINTR) {
            Fail(std::string("poll: ") + std::strerror(errno));
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLNVAL) {
            Fail("poll: the socket is not open");
            break;
        }
        if (fds[0].revents & POLLOUT)
            FAwaitRoom = false;
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (const TResult<void> received = ReceiveArpPackets(*FLink, deliver); !received) {
                Fail(received.Reason());
                break;
            }
        }
    }
    {
        std::lock_guard calling(FCalling);
        if (!FStopped)
            FDone();
    }
    // Closing a packet socket waits for a network grace period: after done, so that it
    // delays nobody.
    FLink.reset();
}

TTime TPacketProbeEngine::TRun::SendDue() {
    // A burst at most, then back to the loop to take the replies that came meanwhile.
    for (int burst = 0; burst < EngineBurst; ++burst) {
        const TTime now = FClock.Now();
        if (FAwaitRoom) {
            if (now >= *FStallSince + EngineSendStall) {
                GiveUpSending(now);
                return TTime::max();
            }
            return now < FRetryAt ? FRetryAt : *FStallSince + EngineSendStall;
        }
        const std::optional<std::uint32_t> index = NextToSend();
        if (!index)
            return TTime::max();
        const TSlot& slot = FTable.Slots[*index];
        const TTime retryAt = FRound == 1 ? TTime::min() : slot.LastTry + EngineRetryGap;
        if (retryAt > now || FNextSend > now) {
            // Back once the bucket is full again: one wake-up per burst, not per request.
            return std::max(retryAt, FNextSend + (EngineBurst - 1) * EngineFrameGap);
        }
        if (FBudget && !FBudget->TryTake(now))
            return FBudget->NextAt(now);
        // This machine's own address is asked as the conflict probe asks (sender 0.0.0.0): the
        // kernel's own answer is an outgoing frame, so whatever comes in is another device's.
        const std::uint32_t target = AddressOf(*index);
        const TArpFrameBytes request =
            BuildArpRequest(FSenderMac, target == FSenderIp ? 0 : FSenderIp, target);
        if (FLink->TrySendBroadcast(request)) {
            FNextSend =
                std::max(FNextSend, now - (EngineBurst - 1) * EngineFrameGap) + EngineFrameGap;
            Tried(*index, now, true);
            continue;
        }
        FSendError = std::strerror(errno);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
            // The try is not lost: it goes again once the queue has drained.
            if (!FStallSince)
                FStallSince = now;
            FAwaitRoom = true;
            FRetryAt = now + EngineSendRetry;
            continue;
        }
        Tried(*index, now, false);
    }
    return FClock.Now();
}

std::optional<std::uint32_t> TPacketProbeEngine::TRun::NextToSend() {
    for (; FRound <= EngineTries; ++FRound, FCursor = 0) {
        for (; FCursor < FTable.Slots.size(); ++FCursor) {
            const TSlot& slot = FTable.Slots[FCursor];
            if (slot.Tries == FRound - 1 && WantsTry(slot))
                return FCursor;
        }
    }
    return std::nullopt;
}

void TPacketProbeEngine::TRun::Tried(std::uint32_t index, TTime at, bool sent) {
    TSlot& slot = FTable.Slots[index];
    ++slot.Tries;
    slot.LastTry = at;
    if (slot.Flags & Answered)
        slot.Flags |= Extra;
    if (sent) {
        slot.Flags |= Sent;
        FramesSent.fetch_add(1, std::memory_order_relaxed);
        FStallSince.reset();
    }
    if (InUse(index))
        FInUseDeadlines.push_back({index, at + InUseReplyWindow});
    else
        FDeadlines.push_back({index, at + FastReplyWindow});
    MaybeSettle(index, at);
}

void TPacketProbeEngine::TRun::GiveUpSending(TTime now) {
    FGaveUp = true;
    FAwaitRoom = false;
    for (std::uint32_t index = 0; index < FTable.Slots.size() && !FStopped; ++index)
        MaybeSettle(index, now);
}

void TPacketProbeEngine::TRun::Deliver(std::uint32_t sender, const TMacAddress& mac) {
    const std::uint32_t index = ntohl(sender) - FTable.First; // wraps below the first
    if (index >= FTable.Slots.size())
        return;
    TSlot& slot = FTable.Slots[index];
    if (!(slot.Flags & Target) || (slot.Flags & Settled))
        return;
    if (sender == FSenderIp) {
        // Another device answering for this machine's own address: a conflict.
        if (mac == FSenderMac)
            return;
        auto& others = FOtherMacs[index];
        if (std::find(others.begin(), others.end(), mac) == others.end())
            others.push_back(mac);
        return;
    }
    if (!(slot.Flags & Answered)) {
        const TTime now = FClock.Now();
        slot.Mac = mac;
        slot.Flags |= Answered;
        if ((slot.Flags & Sent) && now > slot.LastTry + InUseReplyWindow)
            slot.Flags |= LateAnswer;
        MaybeSettle(index, now);
        return;
    }
    if (mac == slot.Mac)
        return; // a repeat
    auto& others = FOtherMacs[index];
    if (std::find(others.begin(), others.end(), mac) == others.end())
        others.push_back(mac);
}

// Only a paced run gives such an address more tries than any other. An address whose next
// round the sending has passed already keeps what it had: it would wait for a try that never
// comes.
void TPacketProbeEngine::TRun::AskedFor(std::uint32_t target) {
    const std::uint32_t index = ntohl(target) - FTable.First; // wraps below the first
    if (index >= FTable.Slots.size())
        return;
    TSlot& slot = FTable.Slots[index];
    const int nextRound = slot.Tries + 1;
    const bool ahead = nextRound > FRound || (nextRound == FRound && index >= FCursor);
    if ((slot.Flags & Target) && !(slot.Flags & Settled) && ahead)
        slot.Flags |= Likely;
}

void TPacketProbeEngine::TRun::Expire(TTime now) {
    for (std::deque<TDeadline>* deadlines : {&FDeadlines, &FInUseDeadlines}) {
        while (!deadlines->empty() && deadlines->front().At <= now && !FStopped) {
            const std::uint32_t index = deadlines->front().Index;
            deadlines->pop_front();
            MaybeSettle(index, now);
        }
    }
}

// An address is settled once it gets no more requests and the window after its last one has
// closed; one none of whose requests went out is failed at once: a silence we did not ask for
// says nothing.
void TPacketProbeEngine::TRun::MaybeSettle(std::uint32_t index, TTime now) {
    const TSlot& slot = FTable.Slots[index];
    if (!(slot.Flags & Target) || (slot.Flags & Settled) || WantsTry(slot))
        return;
    if ((slot.Flags & Sent) &&
        now < slot.LastTry + (InUse(index) ? InUseReplyWindow : FastReplyWindow))
        return; // its deadline is queued
    if (AddressOf(index) == FSenderIp) {
        // In use by this machine whatever the wire said, with the MACs that claimed it too.
        TProbeResult own{TProbeOutcome::Answered, FSenderMac};
        if (const auto others = FOtherMacs.find(index); others != FOtherMacs.end())
            own.OtherMacs = others->second;
        Settle(index, std::move(own));
    } else if (slot.Flags & Answered) {
        Settle(index, Answer(index));
    } else if (slot.Flags & Sent) {
        Settle(index, {TProbeOutcome::NotAnswered, std::nullopt});
    } else {
        TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
        failed.Error = "no ARP request could be sent: " + FSendError;
        Settle(index, std::move(failed));
    }
}

TProbeResult TPacketProbeEngine::TRun::Answer(std::uint32_t index) const {
    TProbeResult answered{TProbeOutcome::Answered, FTable.Slots[index].Mac};
    if (const auto others = FOtherMacs.find(index); others != FOtherMacs.end()) {
        std::vector<TMacAddress> macs{*answered.Mac};
        macs.insert(macs.end(), others->second.begin(), others->second.end());
        answered.OtherMacs = ConflictingMacs(macs);
    }
    return answered;
}

void TPacketProbeEngine::TRun::Settle(std::uint32_t index, TProbeResult result) {
    FTable.Slots[index].Flags |= Settled;
    --FUnsettled;
    std::lock_guard calling(FCalling);
    if (!FStopped)
        FSink(AddressOf(index), std::move(result));
}

// The link no longer receives: an answer heard stands, and every other address is failed,
// since its silence from now on would say nothing.
void TPacketProbeEngine::TRun::Fail(const std::string& reason) {
    TProbeResult failed{TProbeOutcome::Failed, std::nullopt};
    failed.Error = "ARP replies can no longer be received: " + reason;
    for (std::uint32_t index = 0; index < FTable.Slots.size() && !FStopped; ++index) {
        const TSlot& slot = FTable.Slots[index];
        if ((slot.Flags & Target) && !(slot.Flags & Settled))
            Settle(index, (slot.Flags & Answered) ? Answer(index) : failed);
    }
}

TResult<std::unique_ptr<TPacketProbeEngine>>
TPacketProbeEngine::Start(const TNetInterface& link, std::vector<std::uint32_t> targets,
                          TProbeRunOptions options, TProbeSink sink, std::function<void()> done,
                          TLinkOpener openLink, IProbeClock& clock) {
    if (!link.Mac || link.Index == 0)
        return Error(link.Name + " is no Ethernet interface: ARP cannot ask there");
    if (options.Rate.Requests < 0)
        return Error("a negative rate");
    if (options.Budget && !options.Budget->Rate().Paced())
        return Error("a shared budget without a rate");
    if (!options.StartWorker)
        return Error("probe engine thread: no run to own it");
    TResult<TTable> table = TableFor(link, targets, options.Likely);
    if (!table)
        return table.Err();
    TFileDescriptor stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid())
        return SystemError("eventfd", errno);
    auto arpLink = openLink(link.Index);
    if (!arpLink)
        return arpLink.Err();
    auto run = std::make_shared<TRun>(link, std::move(table).Value(), targets.size(), options,
                                      std::move(sink), std::move(done), std::move(*arpLink), clock,
                                      std::move(stop));
    auto started = options.StartWorker([run](const TWorkerStop& stop) {
        std::stop_callback wake(stop.Token, [&run] { run->RequestStop(); });
        run->Run();
    });
    if (!started)
        return Error("probe engine thread: " + started.Reason());
    return std::unique_ptr<TPacketProbeEngine>(new TPacketProbeEngine(run));
}

TPacketProbeEngine::TPacketProbeEngine(std::shared_ptr<TRun> run) : FRun(std::move(run)) {
}

TPacketProbeEngine::~TPacketProbeEngine() {
    FRun->Stop();
}

std::uint64_t TPacketProbeEngine::FramesSent() const {
    return FRun->FramesSent.load(std::memory_order_relaxed);
}
