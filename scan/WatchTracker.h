#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/IPv6Address.h"
#include "scan/ScanTarget.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What listening between searches can tell: an address taken that was free, an address that
// changed hands, one going back and forth between two devices, two devices claiming one
// address at once, and (only a rescan can tell it) an address fallen silent. A device of the
// watch list comes online or goes offline; a test event checks where events go.
enum class TWatchEventKind { New, Changed, FlipFlop, Conflict, Gone, Online, Offline, Test };
inline constexpr TWatchEventKind WatchEventKinds[] = {
    TWatchEventKind::New,      TWatchEventKind::Changed, TWatchEventKind::FlipFlop,
    TWatchEventKind::Conflict, TWatchEventKind::Gone,    TWatchEventKind::Online,
    TWatchEventKind::Offline,  TWatchEventKind::Test};

// "new", "changed", "flip-flop", "conflict", "gone", "online", "offline", "test".
const char* WatchEventName(TWatchEventKind kind);

struct TWatchEvent {
    TWatchEventKind Kind = TWatchEventKind::New;
    std::chrono::system_clock::time_point Time;
    std::uint32_t Address = 0; // host byte order
    // Set for an IPv6 address heard (new, conflict), which Address then stands back for.
    std::optional<TIPv6Address> Address6;
    TMacAddress Mac{};
    // Changed, flip-flop: the MAC the address had until now; conflict: the other claimant.
    std::optional<TMacAddress> PreviousMac;
    std::optional<std::string> Vendor;
    bool Known = false; // the history (the first scan included) had seen this MAC on the network
    // Online, offline: the device's name on the watch list.
    std::optional<std::string> Device;
};

// What a flood brought in one summary period instead of one event per forged sender.
struct TWatchSummary {
    std::chrono::system_clock::time_point Time; // when it was taken
    std::chrono::steady_clock::duration Period{};
    std::size_t Events = 0; // not said one by one
    std::size_t Macs = 0;   // unconfirmed MACs heard for the first time (or again, once forgotten)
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
// Forged ARP can bring any number of MACs. Those that neither the history nor a scan confirmed
// are held up to this many; beyond, the one heard least recently is forgotten. A /24 of real
// devices needs a few hundred.
constexpr std::size_t MaxUnconfirmedMacs = 4096;
// An unconfirmed MAC that takes more free addresses than this is no one device (forged ARP, or
// a device answering for everyone): its further free addresses are counted, not tracked.
constexpr std::size_t MaxAddressesPerMac = 4;
// More unconfirmed MACs than this heard for the first time within one FloodPeriod is a flood.
constexpr std::size_t FloodMacs = 16;
constexpr std::chrono::seconds FloodPeriod{1};
// In a flood, an event of an unconfirmed sender waits this long before it is said: other MACs
// claiming its address meanwhile show it to be part of the flood.
constexpr std::chrono::milliseconds FloodHold{400};
// That many other MACs claiming the address while an event waits make it the flood's.
constexpr std::uint32_t CrowdClaims = 2;
// In a flood, at most this many events of unconfirmed senders a FloodPeriod are said one by one.
constexpr std::size_t FloodEvents = 10;
// What is summarised instead is said at most once in this time.
constexpr std::chrono::seconds SummaryPeriod{5};
// A scan's MACs per address taken as known: a scan during a flood hears forged ones too.
constexpr std::size_t MaxScanMacs = 16;
} // namespace WatchLimits

// The watch's rules on what is heard; pure logic: no socket, no thread, the clock injected.
// Bounded and never blind: what the history or a scan confirmed is always said at once; under a
// flood of unconfirmed MACs, an address claimed by many of them is summarised, and one claimed
// by a single new device is still said one by one.
class TWatchTracker {
public:
    using TVendorOf = std::function<std::optional<std::string>(const TMacAddress&)>;

    TWatchTracker(TScanTarget target, TVendorOf vendorOf, TWatchClock clock);

    // What the first scan found; its MACs count as known.
    void Start(const std::vector<TWatchHost>& inUse);
    // MACs the history holds for the network (they make events known).
    void AddKnown(const std::vector<TMacAddress>& macs);
    // The sender of one ARP packet, and the events whose wait is over. Senders outside the
    // network, 0.0.0.0 (a probe) and MACs no device has say nothing.
    std::vector<TWatchEvent> Heard(std::uint32_t address, const TMacAddress& mac);
    // A rescan's answers, then gone for every address in use that gave none.
    std::vector<TWatchEvent> Rescanned(const std::vector<TWatchHost>& inUse);
    // The events whose wait is over, when nothing is heard.
    std::vector<TWatchEvent> Flush();
    // What was summarised, once its period is over.
    std::optional<TWatchSummary> TakeSummary();
    // Events wait or a summary is open: Flush and TakeSummary have something to give later.
    bool Waiting() const { return !FHeld.empty() || FSummaryStart.has_value(); }

    // Nothing can be heard from LinkDown to LinkUp: that time does not count as silence, so an
    // outage turns no contested address into a change.
    void LinkDown();
    void LinkUp();

    std::size_t TrackedMacs() const { return FSenders.size(); }
    std::size_t TrackedAddresses() const { return FAddresses.size(); }

private:
    struct TAddress {
        bool InUse = false;
        bool Confirmed = false; // a scan found Mac here
        TMacAddress Mac{};
        std::chrono::steady_clock::time_point LastSeen;
        std::optional<TMacAddress> Previous; // the MAC before Mac: going back to it is a flip-flop
        std::optional<TMacAddress> Rival;    // the other claimant of a conflict
        std::chrono::steady_clock::time_point RivalSeen;
        std::uint32_t Claims = 0; // by MACs other than Mac and Rival, ever: a flood shows here
    };
    // An unconfirmed MAC, in FRecent.
    struct TSender {
        std::size_t Addresses = 0; // the free addresses it took
        std::list<TMacAddress>::iterator Recent;
    };
    struct THeld {
        TWatchEvent Event;
        std::chrono::steady_clock::time_point Until;
        std::uint32_t ClaimsAt = 0; // the address's claims when it was heard
    };

    TSender& Sender(const TMacAddress& mac, std::chrono::steady_clock::time_point now);
    std::optional<TWatchEvent> Take(TAddress& entry, std::uint32_t address, const TMacAddress& mac,
                                    const TWatchInstant& now);
    void NextPeriod(std::chrono::steady_clock::time_point now);
    bool Flooding() const;
    void Release(std::chrono::steady_clock::time_point now, std::vector<TWatchEvent>& events);
    void Summarise(std::chrono::steady_clock::time_point now);
    TWatchEvent Event(TWatchEventKind kind, std::uint32_t address, const TMacAddress& mac,
                      const std::optional<TMacAddress>& previous, const TWatchInstant& now) const;

    TScanTarget FTarget;
    TVendorOf FVendorOf;
    TWatchClock FClock;
    // At most one entry per address of the target (65 534 in a /16).
    std::map<std::uint32_t, TAddress> FAddresses;
    std::map<TMacAddress, TSender> FSenders; // bounded: MaxUnconfirmedMacs
    std::list<TMacAddress> FRecent;          // FSenders' MACs, least recently heard first
    std::set<TMacAddress> FKnown;            // the history's and the first scan's
    std::optional<std::chrono::steady_clock::time_point> FDownSince;
    // The flood's measure: unconfirmed MACs first heard in this period and the one before.
    std::chrono::steady_clock::time_point FPeriodStart;
    std::size_t FPeriodMacs = 0;
    std::size_t FPreviousMacs = 0;
    std::size_t FPeriodSaid = 0; // events that waited and were said one by one, this period
    std::deque<THeld> FHeld;     // in the order heard
    std::optional<std::chrono::steady_clock::time_point> FSummaryStart;
    TWatchSummary FSummary;
};
