#pragma once

#include "platform/base/MacAddress.h"
#include "platform/net/DeviceFacts.h"

#include <optional>
#include <string>
#include <vector>

// Everything that may tell what a device is, from what it said of itself and its address.
struct TDeviceEvidence {
    std::optional<TMacAddress> Mac;
    TDeviceFacts Said;
    std::string DhcpVendorClass; // option 60 of its requests, where one was heard
};

// A device's kind ("printer", "media", "home-accessory", "file-server", "computer", "router",
// "virtual-machine"), empty when the evidence is thin or points two ways. Evidence: what was
// heard, the item that decided the kind first ("mDNS _ipp._tcp"); after it what describes the
// device without deciding anything (its model).
struct TDeviceKind {
    std::string Kind;
    std::vector<std::string> Evidence;

    bool operator==(const TDeviceKind&) const = default;
};

// Our own rules: a hypervisor's MAC prefix decides alone; otherwise every service type, UPnP
// device type, NetBIOS role and DHCP vendor class that names a kind must name the same one.
TDeviceKind KindOf(const TDeviceEvidence& evidence);

// "printer: mDNS _ipp._tcp", "mDNS model=X" without a kind; empty when nothing was heard.
std::string KindSummary(const TDeviceKind& kind);
// The evidence items joined by "; ".
std::string EvidenceText(const TDeviceKind& kind);
