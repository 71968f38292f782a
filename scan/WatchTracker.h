#pragma once

#include "platform/base/MacAddress.h"
#include "scan/ScanTarget.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What listening between searches can tell: an address taken that was free, an address that
// changed hands, one going back and forth between two devices, two devices claiming one
// address at once, and (only a rescan can tell it) an address fallen silent.
enum class TWatchEventKind { New, Changed, FlipFlop, Conflict, Gone };

// "new", "changed", "flip-flop", "conflict", "gone".
const char* WatchEventName(TWatchEventKind kind);

struct TWatchEvent {
    TWatchEventKind Kind = TWatchEventKind::New;
    std::chrono::system_clock::time_point Time;
    std::uint32_t Address = 0; // host byte order
    TMacAddress Mac{};
    // Changed, flip-flop: the MAC the address had until now; conflict: the other claimant.
    std::optional<TMacAddress> PreviousMac;
    std::optional<std::string> Vendor;
    bool Known = false; // the history (the first scan included) had seen this MAC on the network
};

struct TWatchInstant {
    std::chrono::steady_clock::time_point Steady; // for the windows between sightings
    std::chrono::system_clock::time_point Wall;   // for the events
};
using TWatchClock = std::function<TWatchInstant()>;
TWatchClock SystemWatchClock();

// An address in use at a scan, with every MAC that answered for it (more than one: a conflict).
struct TWatchHost {
    std::uint32_t Address = 0; // host byte order
    std::vector<TMacAddress> Macs;
};

namespace WatchLimits {
// Two MACs heard for one address this close together are two devices at once: a device that
// replaces another needs longer than this to come up and speak.
constexpr std::chrono::seconds ConflictWindow{4};
// Forged ARP can bring any number of MACs; beyond this many (and as many addresses) the rest is
// dropped, so that memory stays bounded. A /24 of real devices needs a few hundred.
constexpr std::size_t MaxTracked = 4096;
} // namespace WatchLimits

// The watch's rules on what is heard; pure logic: no socket, no thread, the clock injected.
class TWatchTracker {
public:
    using TVendorOf = std::function<std::optional<std::string>(const TMacAddress&)>;

    TWatchTracker(TScanTarget target, TVendorOf vendorOf, TWatchClock clock);

    // What the first scan found; its MACs count as known.
    void Start(const std::vector<TWatchHost>& inUse);
    // MACs the history holds for the network (they make events known).
    void AddKnown(const std::vector<TMacAddress>& macs);
    // The sender of one ARP packet. Senders outside the network, and 0.0.0.0 (a probe), say
    // nothing.
    std::vector<TWatchEvent> Heard(std::uint32_t address, const TMacAddress& mac);
    // A rescan's answers, then gone for every address in use that gave none.
    std::vector<TWatchEvent> Rescanned(const std::vector<TWatchHost>& inUse);

    // Nothing can be heard from LinkDown to LinkUp: that time does not count as silence, so an
    // outage turns no contested address into a change.
    void LinkDown();
    void LinkUp();

    // True once, the first time something was dropped at the bound.
    bool TakeDroppingNotice();
    std::size_t Dropped() const { return FDropped; }
    std::size_t TrackedMacs() const { return FSeen.size(); }
    std::size_t TrackedAddresses() const { return FAddresses.size(); }

private:
    struct TAddress {
        bool InUse = false;
        TMacAddress Mac{};
        std::chrono::steady_clock::time_point LastSeen;
        std::optional<TMacAddress> Previous; // the MAC before Mac: going back to it is a flip-flop
        std::optional<TMacAddress> Rival;    // the other claimant of a conflict
        std::chrono::steady_clock::time_point RivalSeen;
    };

    bool Track(std::uint32_t address, const TMacAddress& mac);
    std::optional<TWatchEvent> Take(std::uint32_t address, const TMacAddress& mac,
                                    const TWatchInstant& now);
    TWatchEvent Event(TWatchEventKind kind, std::uint32_t address, const TMacAddress& mac,
                      const std::optional<TMacAddress>& previous, const TWatchInstant& now) const;

    TScanTarget FTarget;
    TVendorOf FVendorOf;
    TWatchClock FClock;
    std::map<std::uint32_t, TAddress> FAddresses;
    std::set<TMacAddress> FSeen;  // every MAC heard in the network, bounded
    std::set<TMacAddress> FKnown; // the history's
    std::optional<std::chrono::steady_clock::time_point> FDownSince;
    std::size_t FDropped = 0;
    bool FDroppingSaid = false;
    bool FDroppingPending = false;
};
