/*
 * Pins how KindOf turns what a device said about itself, its MAC and its DHCP vendor class into
 * one kind with the evidence for it. Small builders fill in the sources and can be nested to
 * combine them; the rows then check the kind, the number of evidence items and the first item.
 * Agreeing evidence gives a kind, contradicting evidence gives none but is kept, and thin evidence
 * leaves no item. The last tests cover the summary text and the merging of two sets of facts.
 */
#include "scan/DeviceKind.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

// The two addresses differ in the 0x02 bit of the first octet, which marks a locally administered
// address: clear in Registered, set in Random.
constexpr TMacAddress Registered{0x00, 0x22, 0x72, 0x01, 0x02, 0x03};
constexpr TMacAddress Random{0x02, 0x6c, 0x76, 0x00, 0x00, 0x07};

TDeviceEvidence Services(std::vector<std::string> services) {
    TDeviceEvidence evidence{Registered, {}, {}};
    evidence.Said.MdnsServices = std::move(services);
    return evidence;
}

TDeviceEvidence Upnp(std::string type, std::string manufacturer = {}, std::string model = {}) {
    TDeviceEvidence evidence{Registered, {}, {}};
    evidence.Said.UpnpDeviceType = std::move(type);
    evidence.Said.UpnpManufacturer = std::move(manufacturer);
    evidence.Said.UpnpModelName = std::move(model);
    return evidence;
}

TDeviceEvidence Netbios(bool server) {
    // The locally administered MAC shows that such an address does not stand in the way of a kind.
    TDeviceEvidence evidence{Random, {}, {}};
    // Stays set for a server as well, and the server row still expects a single item, NetBIOS
    // server.
    evidence.Said.NetbiosWorkstation = true;
    evidence.Said.NetbiosServer = server;
    return evidence;
}

TDeviceEvidence Mac(TMacAddress mac, std::vector<std::string> services = {}) {
    TDeviceEvidence evidence = Services(std::move(services));
    // Replaces the Registered address that Services put there.
    evidence.Mac = mac;
    return evidence;
}

TDeviceEvidence WithModel(TDeviceEvidence evidence, std::string model) {
    evidence.Said.MdnsModel = std::move(model);
    return evidence;
}

TDeviceEvidence WithDhcp(TDeviceEvidence evidence, std::string vendorClass) {
    evidence.DhcpVendorClass = std::move(vendorClass);
    return evidence;
}

struct TKindCase {
    const char* Name;
    TDeviceEvidence Evidence;
    const char* Kind;
    const char* Evidence0; // the item that decided, or the first one heard
    std::size_t Items;
};

class KindTable : public ::testing::TestWithParam<TKindCase> {};

TEST_P(KindTable, EvidenceGivesKind) {
    const TKindCase& c = GetParam();
    const TDeviceKind kind = KindOf(c.Evidence);
    EXPECT_EQ(kind.Kind, c.Kind);
    // The size is asserted before front() is used, because front() on an empty vector is
    // undefined. On a failure the message lists the evidence.
    ASSERT_EQ(kind.Evidence.size(), c.Items) << EvidenceText(kind);
    if (c.Items > 0) {
        EXPECT_EQ(kind.Evidence.front(), c.Evidence0);
    }
}

// _http._tcp adds no item, nor does a second service of the same kind: _http, _ipps and _ipp
// together give printer with _ipps alone. Models and manufacturers are listed but do not decide. A
// hypervisor's MAC prefix outranks the services, so a guest offering _ipp and _ssh is a virtual
// machine with one item, though those two alone contradict each other. The third octet counts too:
// 52:54:01 is no guest. The UPnP type MediaServer decides under schemas-upnp-org and gives nothing
// under example-com.
INSTANTIATE_TEST_SUITE_P(
    Rules, KindTable,
    ::testing::Values(
        TKindCase{"Nothing", TDeviceEvidence{}, "", "", 0},
        TKindCase{"IppPrinter", Services({"_ipp._tcp"}), "printer", "mDNS _ipp._tcp", 1},
        TKindCase{"PrinterWithWebPage", Services({"_http._tcp", "_ipps._tcp", "_ipp._tcp"}),
                  "printer", "mDNS _ipps._tcp", 1},
        TKindCase{"PrinterModelDescribes",
                  WithModel(Services({"_ipp._tcp"}), "LaserJet 400"), "printer",
                  "mDNS _ipp._tcp", 2},
        TKindCase{"ModelAloneDecidesNothing", WithModel(Services({}), "MacBookPro18,1"), "",
                  "mDNS model=MacBookPro18,1", 1},
        TKindCase{"AirPlayReceiver", Services({"_airplay._tcp", "_raop._tcp"}), "media",
                  "mDNS _airplay._tcp", 1},
        TKindCase{"Chromecast", Services({"_googlecast._tcp"}), "media",
                  "mDNS _googlecast._tcp", 1},
        TKindCase{"HomeKitAccessory", Services({"_hap._tcp"}), "home-accessory",
                  "mDNS _hap._tcp", 1},
        TKindCase{"FileServer", Services({"_smb._tcp", "_afpovertcp._tcp"}), "file-server",
                  "mDNS _smb._tcp", 1},
        TKindCase{"SshComputer", Services({"_ssh._tcp", "_sftp-ssh._tcp"}), "computer",
                  "mDNS _ssh._tcp", 1},
        TKindCase{"WebPageAloneIsThin", Services({"_http._tcp"}), "", "", 0},
        TKindCase{"UpnpMediaServer",
                  Upnp("urn:schemas-upnp-org:device:MediaServer:1", "Justin Maggard",
                       "Windows Media Connect compatible (MiniDLNA)"),
                  "media", "UPnP MediaServer", 3},
        TKindCase{"UpnpRouter", Upnp("urn:schemas-upnp-org:device:InternetGatewayDevice:2"),
                  "router", "UPnP InternetGatewayDevice", 1},
        TKindCase{"UpnpBasicIsThin", Upnp("urn:schemas-upnp-org:device:Basic:1"), "", "", 0},
        TKindCase{"UpnpVendorTypeIsThin", Upnp("urn:example-com:device:MediaServer:1"), "", "",
                  0},
        TKindCase{"UpnpManufacturerAloneDecidesNothing", Upnp("", "ACME"), "",
                  "UPnP manufacturer=ACME", 1},
        TKindCase{"NetbiosWorkstation", Netbios(false), "computer", "NetBIOS workstation", 1},
        TKindCase{"NetbiosServer", Netbios(true), "computer", "NetBIOS server", 1},
        TKindCase{"WindowsDhcp", WithDhcp(TDeviceEvidence{}, "MSFT 5.0"), "computer",
                  "DHCP vendor class MSFT 5.0", 1},
        TKindCase{"OtherDhcpIsThin", WithDhcp(TDeviceEvidence{}, "android-dhcp-13"), "", "", 0},
        TKindCase{"QemuGuest", Mac({0x52, 0x54, 0x00, 0x12, 0x34, 0x56}), "virtual-machine",
                  "MAC 52:54:00 QEMU/KVM", 1},
        TKindCase{"VirtualBoxGuest", Mac({0x08, 0x00, 0x27, 0, 0, 1}), "virtual-machine",
                  "MAC 08:00:27 VirtualBox", 1},
        TKindCase{"VmwareGuest", Mac({0x00, 0x50, 0x56, 0, 0, 1}), "virtual-machine",
                  "MAC 00:50:56 VMware", 1},
        TKindCase{"VmwareOldPrefix", Mac({0x00, 0x0c, 0x29, 0, 0, 1}), "virtual-machine",
                  "MAC 00:0c:29 VMware", 1},
        TKindCase{"HyperVGuest", Mac({0x00, 0x15, 0x5d, 0, 0, 1}), "virtual-machine",
                  "MAC 00:15:5d Hyper-V", 1},
        TKindCase{"XenGuest", Mac({0x00, 0x16, 0x3e, 0, 0, 1}), "virtual-machine",
                  "MAC 00:16:3e Xen", 1},
        TKindCase{"GuestSharingAPrinterIsAGuest",
                  Mac({0x52, 0x54, 0x00, 0, 0, 1}, {"_ipp._tcp", "_ssh._tcp"}),
                  "virtual-machine", "MAC 52:54:00 QEMU/KVM", 1},
        TKindCase{"LocallyAdministeredAloneIsThin", Mac(Random), "", "", 0},
        TKindCase{"NearHypervisorPrefixIsNoGuest", Mac({0x52, 0x54, 0x01, 0, 0, 1}), "", "", 0},
        TKindCase{"PrinterAndComputerContradict", Services({"_ipp._tcp", "_ssh._tcp"}), "",
                  "mDNS _ipp._tcp", 2},
        TKindCase{"MediaAndNetbiosContradict",
                  [] {
                      // Built by a lambda called on the spot, as no builder joins UPnP with
                      // NetBIOS. The renderer says media and the workstation says computer, so no
                      // kind is given and both items stay, UPnP first.
                      TDeviceEvidence e = Upnp("urn:schemas-upnp-org:device:MediaRenderer:1");
                      e.Said.NetbiosWorkstation = true;
                      return e;
                  }(),
                  "", "UPnP MediaRenderer", 2},
        TKindCase{"AgreeingSourcesDecide",
                  [] {
                      // Two sources name a printer, so they do not contradict, and just the mDNS
                      // item is kept.
                      TDeviceEvidence e = Services({"_ipp._tcp"});
                      e.Said.UpnpDeviceType = "urn:schemas-upnp-org:device:Printer:1";
                      return e;
                  }(),
                  "printer", "mDNS _ipp._tcp", 1}),
    RowName);

TEST(KindSummary, NamesKindAndEvidence) {
    // The kind and a colon come before the items, which are joined by semicolons. Without a kind
    // the items stand alone, and without items the text is empty.
    EXPECT_EQ(KindSummary(KindOf(WithModel(Services({"_ipp._tcp"}), "LJ"))),
              "printer: mDNS _ipp._tcp; mDNS model=LJ");
    EXPECT_EQ(KindSummary(KindOf(Services({"_ipp._tcp", "_ssh._tcp"}))),
              "mDNS _ipp._tcp; mDNS _ssh._tcp");
    EXPECT_EQ(KindSummary(KindOf(TDeviceEvidence{})), "");
}

TEST(DeviceFacts, MergeJoinsListsAndKeepsFirstFields) {
    TDeviceFacts facts;
    facts.MdnsServices = {"_ipp._tcp"};
    facts.UpnpModelName = "first";
    TDeviceFacts other;
    // Shares _ipp._tcp with facts; after the merge it must be there once, with the new service
    // behind it.
    other.MdnsServices = {"_ipp._tcp", "_http._tcp"};
    other.UpnpModelName = "second";
    other.MdnsModel = "M";
    other.NetbiosServer = true;
    // A text field already filled keeps its value, so UpnpModelName stays "first"; MdnsModel was
    // empty and takes "M", and the flag set in other is taken over.
    facts.Merge(other);
    EXPECT_EQ(facts.MdnsServices, (std::vector<std::string>{"_ipp._tcp", "_http._tcp"}));
    EXPECT_EQ(facts.UpnpModelName, "first");
    EXPECT_EQ(facts.MdnsModel, "M");
    EXPECT_TRUE(facts.NetbiosServer);
    EXPECT_FALSE(facts.Empty());
    EXPECT_TRUE(TDeviceFacts{}.Empty());
}

} // namespace
