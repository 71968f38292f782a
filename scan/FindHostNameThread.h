#pragma once

#include "platform/base/MacAddress.h"
#include "platform/system/Messages.h"
#include "platform/system/Thread.h"
#include "scan/NameSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TScanRun;

// One host's name, settled: its place in the run, the name (the dotted address when nothing
// named it) and where it came from.
struct TNameEvent {
    std::size_t Index = 0;
    std::string Name;
    TNameSource Source = TNameSource::Address;
};

// A host in use to be named: its place in the run and its address (network byte order).
struct TNameHost {
    std::size_t Index = 0;
    std::uint32_t Address = 0;
    bool Answered = false; // a present-tense answer from the wire: the device is on the link now
    std::optional<TMacAddress> Mac; // the MAC that answered, when the method tells it
};

// Names the hosts in use: their reverse lookups through the system resolver and the questions
// to the devices themselves (multicast DNS, UPnP, NetBIOS) all run at once, in helpers of their
// own, and what DHCP clients said on the link while the run listened names the hosts too; this
// worker posts each host's name to the run's window (WM_FINDHOST_NAME) as soon as it is settled
// (NamePreference), in whatever order the hosts settle, and WM_FINDHOST_END once every host is,
// without waiting out the questions that can no longer change a name. A stop request ends it at
// once; the helpers still under way finish on their own and their answers are dropped.
class TFindHostNameThread : public TThread {
public:
    std::shared_ptr<const TScanRun> FRun;
    std::vector<TNameHost> FHosts; // ascending

protected:
    void Execute() override;
};

// Starts the worker. The reference stays safe to Terminate after the worker has ended and freed
// itself. An empty reference means no worker could be made; the end notice has then been posted
// so the search still comes back.
TThreadRef StartFindHostPass(std::shared_ptr<const TScanRun> run, std::vector<TNameHost> hosts);
