/*
 * Wakes a machine by its MAC and reports whether it was heard. RunWake picks a link, broadcasts a
 * first datagram itself, then starts the probe helper with that link and MAC. One loop both
 * repeats the datagram and reads what the helper forwards, until FromSleeper recognises the MAC or
 * the wait runs out. The outcome goes to stdout as tab-separated fields, progress and errors to
 * stderr.
 */
#include "LumvexScanWake.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/ProbeHelper.h"
#include "platform/net/WakeOnLan.h"
#include "scan/ScanTarget.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <variant>

namespace {

using Clock = std::chrono::steady_clock;

// The link to send on: the one named, or the one whose subnet holds the address.
const TNetInterface* WakeLink(const TNetInterfaces& interfaces, const TWakeCommand& command) {
    // With neither a name nor an address there is nothing to choose a link by, so the result is
    // null.
    if (command.Interface.empty())
        return command.Address ? interfaces.OnLinkInterfaceFor(ToWire(*command.Address)) : nullptr;
    for (const TNetInterface& entry : interfaces.Entries())
        if (entry.Name == command.Interface && entry.Mac && entry.Up)
            return &entry;
    return nullptr;
}

// Whether a packet the helper forwarded is the sleeper speaking.
bool FromSleeper(const TProbeHelperMessage& message, const TMacAddress& mac) {
    // Only an incoming ARP packet whose sender MAC matches counts; other helper messages, outgoing
    // packets and anything that does not parse as ARP are passed over.
    const auto* packet = std::get_if<TProbeHelperPacket>(&message);
    if (!packet || packet->Origin.Outgoing)
        return false;
    const auto arp = ParseArpPacket(packet->Bytes);
    return arp && arp->SenderMac == mac;
}

void SendDatagram(const TNetInterface& link, const TMacAddress& mac) {
    if (const auto sent = SendMagicDatagram(link, mac); !sent)
        std::fprintf(stderr, "lumvex-scan: the magic packet's datagram: %s\n",
                     sent.Reason().c_str());
}

} // namespace

int RunWake(const TWakeCommand& command) {
    const std::string mac = MacText(command.Mac);
    // The link points into this snapshot, which therefore has to outlive the waiting loop.
    const auto interfaces = TNetInterfaces::Snapshot();
    const TNetInterface* link = interfaces ? WakeLink(*interfaces, command) : nullptr;
    if (!link) {
        std::fprintf(stderr, "lumvex-scan: no Ethernet interface that is up to wake %s on%s\n",
                     mac.c_str(), command.Interface.empty() ? "; give --interface" : "");
        return 1;
    }
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::Wake;
    request.Interface = link->Name;
    request.WakeMac = command.Mac;
    // The last address is asked about only where the link can ask for it.
    if (command.Address && (ToWire(*command.Address) & link->Mask) == (link->Address & link->Mask))
        request.Address = ToWire(*command.Address);
    // The dash keeps the first output column filled, also when an address was given but lies
    // outside the link's subnet.
    const std::string address = request.Address ? DottedHostOrder(*command.Address) : "-";

    // Taken before the first datagram, so the deadline and the reported seconds both count from
    // the sending.
    const auto start = Clock::now();
    SendDatagram(*link, command.Mac);
    const auto path = UsableProbeHelper();
    // A missing helper and one that fails to start end in the same error result, so one message
    // serves both.
    auto helper = path ? TProbeHelper::Start(*path, request)
                       : TResult<std::unique_ptr<TProbeHelper>>(path.Err());
    if (!helper) {
        std::fprintf(stderr,
                     "lumvex-scan: sent the datagram only; the magic packet's own frame and the "
                     "watch for the answer need the probe helper: %s\n",
                     helper.Reason().c_str());
        return 1;
    }
    std::fprintf(stderr, "lumvex-scan: waking %s on %s, waiting up to %lld s\n", mac.c_str(),
                 link->Name.c_str(), static_cast<long long>(command.Wait.count()));
    const auto deadline = start + command.Wait;
    auto nextDatagram = start + std::chrono::seconds(1);
    for (int sent = 1; Clock::now() < deadline;) {
        // While repeats remain, wake for the next datagram, due 1 s, 2 s and so on after the
        // start; afterwards only for the deadline.
        const auto until = sent < WakeOnLan::Repeats ? std::min(nextDatagram, deadline) : deadline;
        // Rounded up: 0.4 ms left becomes 1 ms, where truncating to 0 would send early.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (wait.count() <= 0) {
            SendDatagram(*link, command.Mac);
            ++sent;
            // Stepped from the schedule, not from now, so a late pass does not shift later sends.
            nextDatagram += std::chrono::seconds(1);
            continue;
        }
        pollfd entry{(*helper)->Fd(), POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0)
            continue; // the time to send again, or EINTR
        const auto message = (*helper)->Receive();
        if (!message) {
            std::fprintf(stderr, "lumvex-scan: the probe helper: %s\n", message.Reason().c_str());
            return 1;
        }
        // An empty message is no failure: the loop goes on waiting.
        if (*message && FromSleeper(**message, command.Mac)) {
            const std::chrono::duration<double> took = Clock::now() - start;
            std::printf("%s\t%s\tawake after %.1f s\n", address.c_str(), mac.c_str(), took.count());
            return 0;
        }
    }
    std::printf("%s\t%s\tno answer within %lld s\n", address.c_str(), mac.c_str(),
                static_cast<long long>(command.Wait.count()));
    return 1;
}
