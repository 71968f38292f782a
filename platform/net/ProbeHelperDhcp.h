#pragma once

#include "platform/base/Result.h"
#include "platform/base/WorkerStart.h"
#include "platform/net/DhcpLink.h"
#include "platform/net/DhcpServers.h"

#include <memory>
#include <string>
#include <vector>

// DHCP on the wire for the programs, which hold no capability: the probe helper opens the
// packet socket on the interface and hands over what it hears, or sends the one DHCPDISCOVER
// and hands over the offers. Where the helper cannot have CAP_NET_RAW, DHCP on the wire is
// not heard, and the reason says so.

// A DHCP link through the helper at helperPath: each packet to or from the DHCP ports it
// receives, read as this process's own socket's would be. It sends nothing. When the link fails
// the helper says so and ends; listening again is a new helper.
// The wait for the helper's start ends early once stop (as for TDhcpLinkStart) turns readable.
TResult<std::unique_ptr<IDhcpLink>>
OpenProbeHelperDhcpLink(const std::string& helperPath, const std::string& interface, int stop = -1);

// How a listener opens the same through the helper found for this program; the reason at once
// when that helper cannot have CAP_NET_RAW, to be said after "DHCP on the wire is not heard: ".
TResult<TDhcpLinkStart> DhcpWireThroughHelper(const std::string& interface);

// Asks the servers on the interface's link through the helper at helperPath: it sends one
// DHCPDISCOVER from the interface's MAC and hands over each offer within DhcpOfferWait. The
// stop ends the wait early.
TResult<std::vector<TDhcpOffer>> AskDhcpServersThrough(const std::string& helperPath,
                                                       const std::string& interface,
                                                       const TWorkerStop& stop = {});

// The same through the helper found for this program; refused, with the reason, where the
// helper cannot have CAP_NET_RAW: then nothing is sent.
TResult<std::vector<TDhcpOffer>> AskDhcpServersOn(const std::string& interface,
                                                  const TWorkerStop& stop = {});
