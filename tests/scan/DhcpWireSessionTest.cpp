#include "ScanFixture.h"
#include "scan/ScanReport.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/FakeDhcpLink.h"

namespace {

using C = TViewCall;
using namespace DhcpTestBytes;

TMacAddress Mac(int last) {
    return {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(last)};
}

// A client's broadcast (3 a REQUEST for 10.9.8.HOST, 1 a DISCOVER) from host HOST's MAC.
TFakeDhcpLink::TPacket ClientSays(int type, int host, const std::string& name,
                                  const std::string& vendorClass = {}) {
    return {ClientBroadcast(type, Mac(host), {10, 9, 8, std::uint8_t(host)}, name, vendorClass),
            {Mac(host), false}};
}

// What the run hears of DHCP names hosts nothing else names and marks the addresses leased, in
// use or not: recorded broadcasts go through the real listener and receive path.
class DhcpWireSession : public ScanFixture {
protected:
    // A run of 10.9.8.0/24 where hosts 5 and 6 answer, hearing packets on its link first.
    void RunHearing(std::initializer_list<TFakeDhcpLink::TPacket> packets) {
        auto link = std::make_unique<TFakeDhcpLink>();
        TFakeDhcpLink* heard = link.get();
        for (const auto& packet : packets)
            heard->Push(packet);
        auto options = Options(Stub(HostsOf({5, 6})));
        options.ListenDhcp = [&link](const std::string&) -> TResult<TDhcpLinkStart> {
            return TFakeDhcpLink::HandOver(link);
        };
        // The devices' questions stay open until the listener has handed on what it read.
        Devices->HoldUntilStop = true;
        ASSERT_TRUE(Start(std::move(options)).Ok());
        ASSERT_TRUE(ProcessEventsUntil([&] { return heard->HandedOn(); }));
        Devices->Release();
        ASSERT_TRUE(Reaches(C::Finished));
    }
};

TEST_F(DhcpWireSession, HeardBroadcastsNameHostsAndMarkTheirAddressesLeased) {
    ASSERT_NO_FATAL_FAILURE(RunHearing({ClientSays(3, 5, "printer"), ClientSays(1, 6, "cam"),
                                        // leased to a device asleep now
                                        ClientSays(3, 7, "laptop")}));

    const auto& hosts = Session->Hosts();
    EXPECT_EQ(hosts[4].Name, "printer");
    EXPECT_EQ(hosts[4].Source, TNameSource::Dhcp);
    EXPECT_EQ(hosts[5].Name, "cam");
    EXPECT_EQ(hosts[5].Source, TNameSource::Dhcp);
    for (const int n : {5, 7}) {
        const TDhcpAddressState& state = hosts[n - 1].Dhcp;
        EXPECT_EQ(state.State, TDhcpState::Leased) << n;
        EXPECT_EQ(state.Mac, Mac(n));
        EXPECT_EQ(state.Source, "wire");
    }
    EXPECT_EQ(hosts[6].Dhcp.Name, "laptop");
    EXPECT_FALSE(hosts[6].InUse());
    // A DISCOVER asks for no address: nothing else is leased.
    for (std::size_t i = 0; i < hosts.size(); ++i)
        if (i != 4 && i != 6) {
            EXPECT_EQ(hosts[i].Dhcp.State, TDhcpState::None) << AddressAt(i);
        }
    EXPECT_EQ(Session->DhcpUnheard(), "");
}

// A vendor class heard from the device that answers for an address tells its kind.
TEST_F(DhcpWireSession, AWindowsVendorClassHeardMakesItsHostAComputer) {
    ASSERT_NO_FATAL_FAILURE(
        RunHearing({ClientSays(3, 5, "desk", "MSFT 5.0"), ClientSays(3, 7, "asleep", "MSFT 5.0")}));

    const auto& hosts = Session->Hosts();
    const TDeviceKind kind = HostKind(hosts[4]);
    EXPECT_EQ(kind.Kind, "computer");
    EXPECT_EQ(kind.Evidence, (std::vector<std::string>{"DHCP vendor class MSFT 5.0"}));
    EXPECT_EQ(HostKind(hosts[5]), TDeviceKind{}); // it said nothing
    EXPECT_EQ(HostKind(hosts[6]), TDeviceKind{}); // not in use
    const TReport report = SessionReport(*Session, false, false);
    ASSERT_EQ(report.Rows.size(), 2u);
    EXPECT_EQ(report.Rows[0].Kind, "computer");
}

// Without the probe helper's capability the run goes on without DHCP, and its view can say why.
TEST_F(DhcpWireSession, ALinkThatCannotBeOpenedIsSaidAndHearsNothing) {
    auto options = Options(Stub(HostsOf({5})));
    options.ListenDhcp = [](const std::string&) -> TResult<TDhcpLinkStart> {
        return Error("it needs the probe helper's capability");
    };
    ASSERT_TRUE(Start(std::move(options)).Ok());
    EXPECT_EQ(Session->DhcpUnheard(), "it needs the probe helper's capability");
    ASSERT_TRUE(Reaches(C::Finished));
}

} // namespace
