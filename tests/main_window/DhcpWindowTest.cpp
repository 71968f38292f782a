// The window with a dnsmasq configuration and lease file: the states in the cells, the click
// report, the tooltip, the counts, and the address suggested once the search ends.
#include "CheckIPsFixture.h"

#include "main_window/ResultCellPaint.h"
#include "platform/ui/StatusText.h"
#include "tests/ScratchDir.h"

#include <QDateTime>

#include <ctime>

namespace {

// Hosts 3, 17 and 100 answer; dnsmasq hands out 50 to 99, has host 20 reserved for a printer
// that is off, and leases 21 to a laptop that sleeps and 17 to a host that answers.
class DhcpWindow : public CheckIPsFixture {
protected:
    // The files come before the base SetUp because Configure hands their paths to the window's
    // system. The leases end an hour from now, so they are still valid while the test runs.
    void SetUp() override {
        Scratch.SetUp();
        const std::string until = std::to_string(std::time(nullptr) + 3600);
        Config = Scratch.WriteFile("dnsmasq.conf", "interface=lab0\n"
                                                   "dhcp-range=192.0.2.50,192.0.2.99,12h\n"
                                                   "dhcp-host=02:00:00:00:00:14,printer,"
                                                   "192.0.2.20\n");
        // Each line holds expiry, MAC, address, name and client id, with * for no id. The MACs end
        // in the host number in hex: 0x15 is 21, 0x11 is 17.
        Leases = Scratch.WriteFile(
            "dnsmasq.leases", until +
                                  " 02:00:00:00:00:15 192.0.2.21 laptop 01:02:00:00:00:00:15\n" +
                                  until + " 02:00:00:00:00:11 192.0.2.17 printer17 *\n");
        CheckIPsFixture::SetUp();
    }
    // The reverse of SetUp: the base fixture is torn down while the files it was given still
    // exist.
    void TearDown() override {
        CheckIPsFixture::TearDown();
        Scratch.TearDown();
    }
    void Configure(TCheckIPsSystem& system) override { system.Dhcp = {{Leases}, {Config}, {}}; }
    // Host 60 lies in the range 50 to 99 and has neither lease nor reservation, so its state can
    // come only from the configuration's pool. Until that is known it reads None, and checks on
    // other hosts would be too early.
    bool DhcpKnown() {
        return ProcessEventsUntil(
            [this] { return Window->DhcpStateOf(60).State != TDhcpState::None; });
    }

    TScratchMember Scratch;
    std::string Config;
    std::string Leases;
};

} // namespace

TEST_F(DhcpWindow, EveryCellHasItsStateAndTheBestFreeAddressIsSuggested) {
    Scan();
    ASSERT_TRUE(DhcpKnown());
    EXPECT_EQ(Window->DhcpStateOf(20).State, TDhcpState::Reserved);
    EXPECT_EQ(Window->DhcpStateOf(21).State, TDhcpState::Leased);
    // The state and the cell's text differ on purpose: 17 is Leased here, yet its name below
    // speaks only of its use, while the silent 21 is named as leased.
    EXPECT_EQ(Window->DhcpStateOf(17).State, TDhcpState::Leased) << "in use keeps its lease";
    EXPECT_EQ(Window->DhcpStateOf(1).State, TDhcpState::None);
    EXPECT_EQ(Window->MarksOf(60).Dhcp, TDhcpState::Pool);
    EXPECT_EQ(Window->MarksOf(20).Dhcp, TDhcpState::Reserved);
    EXPECT_EQ(Window->CellName(60), "192.0.2.60, 응답 없음, DHCP 풀");
    EXPECT_EQ(Window->CellName(21), "192.0.2.21, 응답 없음, DHCP 임대");
    EXPECT_EQ(Window->CellName(17), "192.0.2.17, 사용 중, printer,17.test") << "in use: as before";

    // The suggestion is waited for separately, as knowing the DHCP states does not mean it is
    // there. The ASSERT also guards the dereference that follows.
    ASSERT_TRUE(ProcessEventsUntil([this] { return Window->Suggested().has_value(); }));
    EXPECT_EQ(DottedHostOrder(Window->Suggested()->Address), "192.0.2.1");
    EXPECT_TRUE(Window->MarksOf(1).Suggested);
    EXPECT_FALSE(Window->MarksOf(2).Suggested);
    EXPECT_TRUE(ConsoleShows(NamingLines() +
                             TConsoleScript{Line(clLime, "고정 IP 로 쓰기 좋은 IP: 192.0.2.1 "
                                                         "(사용된 적 없음)")}));
    // 251 free on the wire: 50 in the pool, one reserved, one leased.
    EXPECT_EQ(Window->lblCounts->text(), "사용 중 3 · 사용 가능 199 · DHCP 52");
}

TEST_F(DhcpWindow, TooltipAndClickReportSayWhichStateAndFromWhere) {
    Scan();
    ASSERT_TRUE(DhcpKnown());
    EXPECT_TRUE(Window->CellHint(60).contains(
        QString::fromStdString("DHCP 풀 192.0.2.50–192.0.2.99 안의 IP 입니다. (" + Config + ")")))
        << Window->CellHint(60).toStdString();
    EXPECT_TRUE(Window->CellHint(20).contains(
        QString::fromStdString("DHCP 예약: 02:00:00:00:00:14 (printer) (" + Config + ")")));
    EXPECT_TRUE(Window->CellHint(17).contains("DHCP 임대: 02:00:00:00:00:11 (printer17)"))
        << Window->CellHint(17).toStdString();
    // Host 1 has no DHCP state; an empty hint passes, and so does one that speaks of other things.
    EXPECT_TRUE(Window->CellHint(1).isEmpty() || !Window->CellHint(1).contains("DHCP"));

    // Drops the search's own lines, so that the script below needs to hold the click's report
    // alone.
    Window->crt->Clear();
    ClickHost(21);
    // The expiry depends on the clock at SetUp, so the expected text takes it from the window's
    // state for host 21 and formats it in local time. This checks the report against that state,
    // not against the time written in the file.
    EXPECT_TRUE(ConsoleShows(
        {ClearConsole(), Colored(clSilver, "IP:192.0.2.21 >>>> "),
         Line(clYellow, " 응답은 없지만 DHCP 서버의 IP 입니다."),
         Line(clYellow,
              QString::fromStdString("  DHCP 임대: 02:00:00:00:00:15 (laptop), ") +
                  QDateTime::fromSecsSinceEpoch(Window->DhcpStateOf(21).Expires.value_or(0))
                      .toString("yyyy-MM-dd HH:mm") +
                  QString::fromStdString(" 까지 (" + Leases + ")"))}));
}
