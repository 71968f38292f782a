/*
 * Wakes a device by its MAC and watches the link for a sign of life. WakeDevice picks a link,
 * sends a first datagram, then starts the probe helper with the wake request and listens to what
 * it forwards. One loop serves the repeated datagrams, the helper's messages, the stop and the
 * deadline, and ends at an ARP packet sent by the MAC.
 */
#include "scan/WakeDevice.h"

#include "platform/net/ArpFrame.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/ProbeHelper.h"
#include "platform/net/WakeOnLan.h"
#include "scan/ScanTarget.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <memory>
#include <variant>

namespace {

using Clock = std::chrono::steady_clock;

// The link to send on: the one named, or the one whose subnet holds the address.
const TNetInterface* WakeLink(const TNetInterfaces& interfaces, const TWakeCommand& command) {
    // With neither an interface nor an address there is nothing to choose a link by, and
    // WakeDevice returns its error.
    if (command.Interface.empty())
        return command.Address ? interfaces.OnLinkInterfaceFor(ToWire(*command.Address)) : nullptr;
    for (const TNetInterface& entry : interfaces.Entries())
        if (entry.Name == command.Interface && entry.Mac && entry.Up)
            return &entry;
    return nullptr;
}

// Whether a packet the helper forwarded is the sleeper speaking.
bool FromSleeper(const TProbeHelperMessage& message, const TMacAddress& mac) {
    // Packets going out from this host are passed over, and so is whatever does not parse as ARP;
    // the sender MAC decides, whichever IP address the packet carries.
    const auto* packet = std::get_if<TProbeHelperPacket>(&message);
    if (!packet || packet->Origin.Outgoing)
        return false;
    const auto arp = ParseArpPacket(packet->Bytes);
    return arp && arp->SenderMac == mac;
}

void SendDatagram(const TNetInterface& link, const TMacAddress& mac, const TWakeHooks& hooks) {
    // A failed datagram is told to the hook and does not end the wake, as the helper works
    // separately.
    if (const auto sent = SendMagicDatagram(link, mac); !sent && hooks.DatagramFailed)
        hooks.DatagramFailed(sent.Reason());
}

} // namespace

TResult<TWakeOutcome> WakeDevice(const TWakeCommand& command, const TWakeHooks& hooks,
                                 const TWorkerStop& stop) {
    const auto interfaces = TNetInterfaces::Snapshot();
    // The link points into the snapshot, so the snapshot has to outlive each use of it.
    const TNetInterface* link = interfaces ? WakeLink(*interfaces, command) : nullptr;
    if (!link)
        return Error("no Ethernet interface that is up to wake " + MacText(command.Mac) + " on" +
                     (command.Interface.empty() ? "; give --interface" : ""));
    TWakeOutcome outcome;
    outcome.Interface = link->Name;
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::Wake;
    request.Interface = link->Name;
    request.WakeMac = command.Mac;
    // The last address is asked about only where the link can ask for it.
    if (command.Address &&
        (ToWire(*command.Address) & link->Mask) == (link->Address & link->Mask)) {
        // The comparison is in network byte order on both sides, hence ToWire. Off the link's
        // subnet both addresses stay unset, and the wake goes ahead without them.
        request.Address = ToWire(*command.Address);
        outcome.Address = command.Address;
    }

    const auto start = Clock::now();
    SendDatagram(*link, command.Mac, hooks);
    const auto path = UsableProbeHelper();
    auto helper = path ? TProbeHelper::Start(*path, request)
                       : TResult<std::unique_ptr<TProbeHelper>>(path.Err());
    if (!helper)
        return Error("sent the datagram only; the magic packet's own frame and the watch for "
                     "the answer need the probe helper: " +
                     helper.Reason());
    if (hooks.Waiting)
        hooks.Waiting(link->Name);
    // Counted from before the first datagram, so the time the helper takes to start is part of the
    // wait.
    const auto deadline = start + command.Wait;
    auto nextDatagram = start + std::chrono::seconds(1);
    // The count starts at 1 for the datagram sent before the helper started.
    for (int sent = 1; Clock::now() < deadline;) {
        if (stop.Token.stop_requested()) {
            outcome.Stopped = true;
            return outcome;
        }
        // Once all repeats are sent, only the deadline limits the sleep.
        const auto until = sent < WakeOnLan::Repeats ? std::min(nextDatagram, deadline) : deadline;
        // Rounded up: 0.4 ms left becomes 1 ms, where rounding down would give 0 and send the next
        // datagram early.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (wait.count() <= 0) {
            SendDatagram(*link, command.Mac, hooks);
            ++sent;
            nextDatagram += std::chrono::seconds(1);
            continue;
        }
        std::array<pollfd, 2> entries{pollfd{(*helper)->Fd(), POLLIN, 0},
                                      pollfd{stop.Wake, POLLIN, 0}};
        // Without a wake descriptor only the helper is polled. A wake merely ends the poll; the
        // stop itself is read from the token at the top of the loop.
        if (poll(entries.data(), stop.Wake >= 0 ? 2 : 1, static_cast<int>(wait.count())) <= 0 ||
            !(entries[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue; // the time to send again, the stop, or EINTR
        const auto message = (*helper)->Receive();
        if (!message)
            return Error("the probe helper: " + message.Reason());
        // Receive can succeed without a message, and the loop then goes back to waiting.
        if (*message && FromSleeper(**message, command.Mac)) {
            outcome.Awake = true;
            outcome.Took = Clock::now() - start;
            return outcome;
        }
    }
    // A wait that ran out is a result, not an error: Awake and Stopped are both false.
    return outcome;
}
