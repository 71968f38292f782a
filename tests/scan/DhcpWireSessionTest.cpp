#include "ScanFixture.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/FakeDhcpLink.h"

namespace {

using C = TViewCall;
using namespace DhcpTestBytes;

TMacAddress Mac(int last) {
    return {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(last)};
}

// A client's broadcast (3 a REQUEST for 10.9.8.HOST, 1 a DISCOVER) from host HOST's MAC.
TFakeDhcpLink::TPacket ClientSays(int type, int host, const std::string& name) {
    return {ClientBroadcast(type, Mac(host), {10, 9, 8, std::uint8_t(host)}, name),
            {Mac(host), false}};
}

// What the run hears of DHCP names hosts nothing else names and marks the addresses leased, in
// use or not: recorded broadcasts go through the real listener and receive path.
class DhcpWireSession : public ScanFixture {};

TEST_F(DhcpWireSession, HeardBroadcastsNameHostsAndMarkTheirAddressesLeased) {
    auto link = std::make_unique<TFakeDhcpLink>();
    TFakeDhcpLink* heard = link.get();
    heard->Push(ClientSays(3, 5, "printer"));
    heard->Push(ClientSays(1, 6, "cam"));
    heard->Push(ClientSays(3, 7, "laptop")); // leased to a device asleep now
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
