/*
 * Turns what the probe helper hears of IPv6 on a link into watch events. Start makes one finding
 * round and gives its sightings to the tracker before the notifier exists, so Read, run from the
 * Qt event loop, judges later sightings against them.
 */
#include "IPv6Listening.h"

#include "platform/net/IPv6Finder.h"
#include "platform/net/LinkIPv6.h"
#include "scan/MacVendor.h"

TResult<std::unique_ptr<TIPv6Listening>> TIPv6Listening::Start(const std::string& interface,
                                                               TEventSink sink, TEndSink ended) {
    const auto own = OwnIPv6Addresses(interface);
    if (!own || own->empty())
        return std::unique_ptr<TIPv6Listening>(); // nothing to hear
    const auto path = UsableProbeHelper();
    if (!path)
        return path.Err();
    const TIPv6Finding found = FindLinkIPv6(interface);
    TProbeHelperRequest request;
    request.Mode = TProbeHelperMode::WatchIPv6;
    request.Interface = interface;
    auto helper = TProbeHelper::Start(*path, request);
    if (!helper)
        return helper.Err();
    std::unique_ptr<TIPv6Listening> listening(
        new TIPv6Listening(std::move(*helper), std::move(sink), std::move(ended)));
    listening->FTracker.Know(found.Sightings);
    listening->FNotifier =
        std::make_unique<QSocketNotifier>(listening->FHelper->Fd(), QSocketNotifier::Read);
    // The raw pointer holds because the object stays in place on the heap when its unique_ptr
    // moves, and the notifier is destroyed with it.
    QObject::connect(listening->FNotifier.get(), &QSocketNotifier::activated,
                     [raw = listening.get()] { raw->Read(); });
    return listening;
}

void TIPv6Listening::Read() {
    for (;;) {
        auto message = FHelper->Receive();
        if (!message || (*message && std::holds_alternative<TProbeHelperLinkDown>(**message))) {
            // A failed receive and a reported link-down both end the listening; a hung-up socket
            // stays readable and would otherwise activate the notifier again and again.
            FNotifier->setEnabled(false);
            FEnded(message ? std::get<TProbeHelperLinkDown>(**message).Reason : message.Reason());
            return;
        }
        if (!*message)
            return;
        // A message of another kind gives null here and is passed over.
        const auto* heard = std::get_if<TProbeHelperSightings>(&**message);
        for (const TIPv6Sighting& sighting :
             heard ? heard->Sightings : std::vector<TIPv6Sighting>{})
            for (TWatchEvent& event : FTracker.Heard(sighting, std::chrono::system_clock::now())) {
                event.Vendor = TMacVendors::System().VendorOf(event.Mac);
                FSink(event);
            }
    }
}
