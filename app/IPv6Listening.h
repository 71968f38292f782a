#pragma once

#include "platform/base/Result.h"
#include "platform/net/ProbeHelper.h"
#include "scan/IPv6WatchTracker.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

// The watch's IPv6 ear: the probe helper hears neighbour and router discovery and
// duplicate-address probes on the link, and their sightings become events on the UI thread.
class TIPv6Listening {
public:
    using TEventSink = std::function<void(const TWatchEvent&)>;
    using TEndSink = std::function<void(const std::string& reason)>;

    // Starts listening on interface once one round has found what is there (no event for
    // that); none when the interface holds no IPv6 address, the reason when the helper cannot
    // run. sink gets each event, ended the reason once the listening ends on its own.
    static TResult<std::unique_ptr<TIPv6Listening>> Start(const std::string& interface,
                                                          TEventSink sink, TEndSink ended);

private:
    TIPv6Listening(std::unique_ptr<TProbeHelper> helper, TEventSink sink, TEndSink ended)
        : FHelper(std::move(helper)), FSink(std::move(sink)), FEnded(std::move(ended)) {}
    void Read();

    std::unique_ptr<TProbeHelper> FHelper;
    TEventSink FSink;
    TEndSink FEnded;
    TIPv6WatchTracker FTracker;
    std::unique_ptr<QSocketNotifier> FNotifier; // last: it goes before the helper's socket
};
