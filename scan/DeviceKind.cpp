/*
 * Decides what kind of device stands behind a MAC address and a set of announcements, and keeps
 * the words that led there. A hypervisor prefix is looked at first and ends the decision.
 * Otherwise each fact that matches a rule table or test becomes a claim, and the claims give a
 * kind when they all name the same one. Maker and model texts are appended last and take no part
 * in the choice. Nothing is kept between calls, so a result rests on the argument and the constant
 * tables alone.
 */
#include "scan/DeviceKind.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace {

// Prefix is compared with the first three bytes of a MAC; Name ends up in the evidence text.
struct THypervisorPrefix {
    std::array<std::uint8_t, 3> Prefix;
    const char* Name;
};

// Prefixes hypervisors give their guests' interfaces. 52:54:00 has the locally administered
// bit set, so these are looked at before anything that reads that bit.
constexpr std::array HypervisorPrefixes{
    THypervisorPrefix{{0x52, 0x54, 0x00}, "QEMU/KVM"},
    THypervisorPrefix{{0x08, 0x00, 0x27}, "VirtualBox"},
    THypervisorPrefix{{0x00, 0x50, 0x56}, "VMware"},
    THypervisorPrefix{{0x00, 0x0c, 0x29}, "VMware"},
    THypervisorPrefix{{0x00, 0x05, 0x69}, "VMware"},
    THypervisorPrefix{{0x00, 0x15, 0x5d}, "Hyper-V"},
    THypervisorPrefix{{0x00, 0x16, 0x3e}, "Xen"},
    THypervisorPrefix{{0x00, 0x1c, 0x42}, "Parallels"},
};

// Said has to equal the announced text as a whole, case included. Kind points to a string literal,
// so it stays valid for the whole run.
struct TRule {
    std::string_view Said;
    const char* Kind;
};

// DNS-SD service types that only one kind of device publishes for itself.
constexpr std::array ServiceRules{
    TRule{"_ipp._tcp", "printer"},
    TRule{"_ipps._tcp", "printer"},
    TRule{"_printer._tcp", "printer"},
    TRule{"_pdl-datastream._tcp", "printer"},
    TRule{"_airplay._tcp", "media"},
    TRule{"_raop._tcp", "media"},
    TRule{"_googlecast._tcp", "media"},
    TRule{"_hap._tcp", "home-accessory"},
    TRule{"_hap._udp", "home-accessory"},
    TRule{"_smb._tcp", "file-server"},
    TRule{"_afpovertcp._tcp", "file-server"},
    TRule{"_ssh._tcp", "computer"},
    TRule{"_sftp-ssh._tcp", "computer"},
    TRule{"_workstation._tcp", "computer"},
};

// The standard UPnP device types (urn:schemas-upnp-org:device:TYPE:VERSION) that name a kind.
constexpr std::array UpnpRules{
    TRule{"MediaServer", "media"},
    TRule{"MediaRenderer", "media"},
    TRule{"Printer", "printer"},
    TRule{"InternetGatewayDevice", "router"},
};

constexpr std::string_view UpnpTypePrefix = "urn:schemas-upnp-org:device:";

// "MediaServer" of "urn:schemas-upnp-org:device:MediaServer:1"; empty for another scheme.
std::string_view UpnpTypeName(std::string_view type) {
    // The match is case-sensitive; a type with any other beginning gives an empty name and so no
    // claim.
    if (!type.starts_with(UpnpTypePrefix))
        return {};
    type.remove_prefix(UpnpTypePrefix.size());
    // Without a version there is no further colon, find gives npos and substr takes the whole
    // rest. The result is a view into the caller's string and must not outlive it.
    return type.substr(0, type.find(':'));
}

// Null means that no rule knows the text, which callers take as no claim rather than as a
// contradiction.
const char* RuleKind(std::string_view said, std::span<const TRule> rules) {
    const auto rule =
        std::find_if(rules.begin(), rules.end(), [&](const TRule& r) { return r.Said == said; });
    return rule == rules.end() ? nullptr : rule->Kind;
}

// One fact that names a kind, with the words to show for it.
struct TClaim {
    std::string Kind;
    std::string Evidence;
};

// The order of the steps matters: KindOf shows the first claim as the deciding evidence, so mDNS
// services come before UPnP, NetBIOS and DHCP.
std::vector<TClaim> Claims(const TDeviceEvidence& evidence) {
    std::vector<TClaim> claims;
    const TDeviceFacts& said = evidence.Said;
    for (const std::string& service : said.MdnsServices)
        if (const char* kind = RuleKind(service, ServiceRules))
            claims.push_back({kind, "mDNS " + service});
    const std::string_view upnpType = UpnpTypeName(said.UpnpDeviceType);
    if (const char* kind = upnpType.empty() ? nullptr : RuleKind(upnpType, UpnpRules))
        claims.push_back({kind, "UPnP " + std::string(upnpType)});
    // A host with both roles makes one claim, worded as the server.
    if (said.NetbiosWorkstation || said.NetbiosServer)
        claims.push_back(
            {"computer", said.NetbiosServer ? "NetBIOS server" : "NetBIOS workstation"});
    // Windows sends "MSFT 5.0"; the vendor classes of other systems say little of the device.
    if (evidence.DhcpVendorClass.starts_with("MSFT "))
        claims.push_back({"computer", "DHCP vendor class " + evidence.DhcpVendorClass});
    return claims;
}

// Texts for the reader only; they are kept apart from the claims so that a model name can't cause
// a contradiction.
std::vector<std::string> Descriptions(const TDeviceFacts& said) {
    std::vector<std::string> items;
    if (!said.MdnsModel.empty())
        items.push_back("mDNS model=" + said.MdnsModel);
    if (!said.UpnpManufacturer.empty())
        items.push_back("UPnP manufacturer=" + said.UpnpManufacturer);
    if (!said.UpnpModelName.empty())
        items.push_back("UPnP modelName=" + said.UpnpModelName);
    return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : std::string(separator)) + item;
    return text;
}

} // namespace

TDeviceKind KindOf(const TDeviceEvidence& evidence) {
    TDeviceKind kind;
    const std::vector<std::string> descriptions = Descriptions(evidence.Said);
    // Without a MAC the prefix step is skipped and the claims decide.
    if (evidence.Mac) {
        const auto& mac = *evidence.Mac;
        for (const THypervisorPrefix& hypervisor : HypervisorPrefixes)
            if (std::equal(hypervisor.Prefix.begin(), hypervisor.Prefix.end(), mac.begin())) {
                kind.Kind = "virtual-machine";
                // Eight characters cover three two-digit bytes and the two separators between
                // them, as in "52:54:00".
                kind.Evidence.push_back("MAC " + MacText(mac).substr(0, 8) + " " + hypervisor.Name);
                break;
            }
    }
    // A guest that also publishes _ssh._tcp stays a virtual machine, and that service isn't listed
    // in its evidence.
    if (kind.Kind.empty()) {
        const std::vector<TClaim> claims = Claims(evidence);
        // With no claims the lambda is never called, so front() isn't touched on an empty vector;
        // all_of then gives true, which is why emptiness is tested as well.
        const bool agree = std::all_of(claims.begin(), claims.end(), [&](const TClaim& claim) {
            return claim.Kind == claims.front().Kind;
        });
        if (!claims.empty() && agree) {
            kind.Kind = claims.front().Kind;
            kind.Evidence.push_back(claims.front().Evidence);
        } else {
            // Contradictions stay visible: the first word for each kind claimed.
            std::vector<std::string> kinds;
            // For _ipp._tcp, _ssh._tcp and _printer._tcp the claims are printer, computer,
            // printer: Kind stays empty and the evidence gets the first two. Without claims the
            // loop adds nothing.
            for (const TClaim& claim : claims)
                if (std::find(kinds.begin(), kinds.end(), claim.Kind) == kinds.end()) {
                    kinds.push_back(claim.Kind);
                    kind.Evidence.push_back(claim.Evidence);
                }
        }
    }
    // Appended after the decision, so that the deciding item stays first.
    kind.Evidence.insert(kind.Evidence.end(), descriptions.begin(), descriptions.end());
    return kind;
}

std::string KindSummary(const TDeviceKind& kind) {
    const std::string evidence = EvidenceText(kind);
    if (kind.Kind.empty())
        return evidence;
    return kind.Kind + ": " + evidence;
}

std::string EvidenceText(const TDeviceKind& kind) {
    return Join(kind.Evidence, "; ");
}
