#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/DeviceFacts.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/NameSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IResolver;
class IDeviceNameService;
class TDhcpWireBook;

// One host's name, settled: its place in the run, the name (the dotted address when nothing
// named it) and where it came from.
struct TNameEvent {
    std::size_t Index = 0;
    std::string Name;
    TNameSource Source = TNameSource::Address;
};

// What a host in use said of itself (it comes in pieces, from each source that heard some).
struct TFactsEvent {
    std::size_t Index = 0;
    TDeviceFacts Facts;
};

// A host in use to be named: its place in the run and its address (network byte order).
struct TNameHost {
    std::size_t Index = 0;
    std::uint32_t Address = 0;
    bool Answered = false; // a present-tense answer from the wire: the device is on the link now
    std::optional<TMacAddress> Mac; // the MAC that answered, when the method tells it
};

// What the name pass asks: the resolver for the reverse lookups, the devices for their own names.
struct TNameServices {
    std::shared_ptr<IResolver> Resolver;
    std::shared_ptr<IDeviceNameService> Devices;
    // What DHCP clients said on the link while the run listened; null: nothing was heard.
    std::shared_ptr<const TDhcpWireBook> Dhcp;
};

// Names the hosts in use: their reverse lookups through the resolver and the questions to the
// devices themselves (multicast DNS, UPnP, NetBIOS) all run at once, in helpers of their own,
// and what DHCP clients said on the link while the run listened names the hosts too;
// the pass posts each host's name to wnd (WM_FINDHOST_NAME) as soon as it is settled
// (NamePreference), in whatever order the hosts settle, what a device says of itself
// (WM_FINDHOST_FACTS) as it is heard, WM_FINDHOST_END once every host is, without waiting out
// the questions that can no longer change a name, and WM_FINDHOST_FACTS_END once those have
// ended too (at their window, when the pass stops them). The run's stop, or one of the
// returned reference, ends it at once and tells the device questions to stop; the reverse
// lookups cannot be cancelled, so they run on abandonable helpers that hold only the board
// they write to and the resolver, and their answers are dropped. An empty reference means no
// worker could be made; both end notices have then been posted so the search still comes
// back.
TThreadRef StartFindHostPass(TWorkers& workers, HWND wnd, std::vector<TNameHost> hosts,
                             TNameServices services);
