#include "CheckIPsFixture.h"

#include "platform/system/MsgWindow.h"
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"

#include <QLineEdit>

#include <atomic>
#include <thread>

namespace {

using State = TCheckIPsState;

const std::set<int> InUse = {3, 17, 100};

// The cell fills as a user sees them.
constexpr TColor Grey = RGB(232, 232, 232);
constexpr TColor Orange = RGB(255, 128, 0);
constexpr TColor LightGreen = RGB(175, 255, 162);

class CheckIPs : public CheckIPsFixture {
protected:
    // The colour that fills each cell of the grid as painted now.
    TColor CellFill(int host) {
        TBitmap picture;
        Window->grd->PaintTo(picture);
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        return picture.Canvas().Pixel(cell.Right - 2, cell.Bottom - 2);
    }
    bool Idle() {
        return Window->State() == State::Idle && Window->btnSearch->isEnabled() &&
               !Window->tmrGrid->Enabled();
    }
};

TEST_F(CheckIPs, StartsIdleWithTheLocalAddressAndAnEmptyGrid) {
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Window->edtIP->text(), Local);
    EXPECT_TRUE(ConsoleShows({}));
    EXPECT_NE(Window->MsgWnd(), 0u);
    TBitmap picture;
    Window->grd->PaintTo(picture);
    EXPECT_EQ(CountPixels(picture, Grey, Rect(0, 0, 915, 561)), 255 * 60 * 32);
    // The real poll interval, before the fixture's fake clock.
    EXPECT_EQ(TfrmCheckIPs(TCheckIPsSystem{}).tmrGrid->Interval(), 300);
}

TEST_F(CheckIPs, FailedLocalAddressLeavesTheBoxEmptyAndAsksForIt) {
    Open(std::nullopt);
    EXPECT_EQ(Window->edtIP->text(), "");
    EXPECT_TRUE(ConsoleShows(
        {Line(clSilver, "로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오.")}));
    EXPECT_NE(Window->MsgWnd(), 0u);
    EXPECT_TRUE(Idle());
}

TEST_F(CheckIPs, ScanGoesThroughProbingAndNamingBackToIdle) {
    Search();
    EXPECT_EQ(Window->State(), State::Probing);
    EXPECT_FALSE(Window->btnSearch->isEnabled());
    EXPECT_TRUE(Window->tmrGrid->Enabled());
    EXPECT_EQ(ScanPrefix, "192.0.2.");
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));
    EXPECT_TRUE(ProcessEventsUntil([this] { return std::filesystem::exists(FlushMark); }));

    ASSERT_TRUE(ProbingComplete());
    Tick();
    EXPECT_EQ(Window->State(), State::Naming);
    EXPECT_FALSE(Window->btnSearch->isEnabled());
    EXPECT_FALSE(Window->tmrGrid->Enabled());
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    NameWorker = Window->FindThread();
    EXPECT_TRUE(NameWorker);

    ASSERT_TRUE(NamingDone());
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Window->FindThread());
    EXPECT_TRUE(ConsoleShows(NamingLines())); // the end adds no line
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(17), "*17,printer,17.test");
    EXPECT_EQ(Window->Cells().Text(100), "*100,192.0.2.100");
    for (int host = 1; host <= 255; ++host) {
        const TColor want = host == 255 ? Grey : InUse.count(host) ? Orange : LightGreen;
        EXPECT_EQ(CellFill(host), want) << host;
        if (host < 255 && !InUse.count(host)) {
            EXPECT_EQ(Window->Cells().Text(host), std::to_string(host));
        }
    }
}

TEST_F(CheckIPs, CacheCommandThatCannotStartLeavesTheScanUnchanged) {
    TCheckIPsSystem system;
    system.LocalAddress = [] { return std::optional<std::string>("192.0.2.10"); };
    system.ArpFlushCommand = "no-such-command-lumvex -4 neigh flush all";
    Window = std::make_unique<TfrmCheckIPs>(system);
    Window->tmrGrid->SetInterval(FakeClock);
    Scan();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(4), "4");
}

TEST_F(CheckIPs, TicksBeforeTheRunIsCompleteChangeNothingAndNamesArePassedOnce) {
    ProbeGate.Close();
    Search();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Window->State(), State::Probing);
    EXPECT_TRUE(Window->tmrGrid->Enabled());
    EXPECT_FALSE(Window->FindThread());
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));

    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    Tick();
    NameWorker = Window->FindThread();
    Tick(); // a tick already queued when the timer went off
    ASSERT_TRUE(NamingDone());
    Tick();
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    const auto asked = Resolver->Asked();
    EXPECT_EQ(std::set(asked.begin(), asked.end()),
              (std::set{Addr("192.0.2.3"), Addr("192.0.2.17"), Addr("192.0.2.100")}));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(CheckIPs, HostsWithoutDnsNamesShowTheirDeviceNames) {
    Devices->Names = {{Addr("192.0.2.100"), TDeviceNameSource::Mdns, "box.local"},
                      {Addr("192.0.2.17"), TDeviceNameSource::Netbios, "PRN17"}};
    Scan();
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(17), "*17,printer,17.test");
    EXPECT_EQ(Window->Cells().Text(100), "*100,box.local");
}

TEST_F(CheckIPs, NoSecondSearchWhileProbingOrNaming) {
    ProbeGate.Close();
    Resolver->Gate = Addr("192.0.2.3");
    Search();
    auto tryAgain = [this] {
        Window->edtIP->setText("198.51.100.7");
        Window->btnSearch->click();
        Window->btnSearchClick();
        EXPECT_EQ(ScanPrefix, "192.0.2.");
    };
    tryAgain();
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    Tick();
    NameWorker = Window->FindThread();
    tryAgain();
    EXPECT_EQ(Window->State(), State::Naming);
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    Resolver->Open();
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Resolver->Asked().size(), 3u);
}

struct TRefusedCase {
    const char* Name;
    const char* Text;
};

class RefusedAddress : public CheckIPs, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedAddress, LeavesGridPrefixAndStateOfTheLastScan) {
    Scan();
    const TResultCells before = Window->Cells();
    Window->show();
    Window->edtIP->setText(GetParam().Text);
    Window->grd->setFocus();
    Search();
    EXPECT_TRUE(
        ConsoleShows({ClearConsole(), Line(clRed, "로컬 IP 가 옳바르지 않습니다."), Rule(clYellow),
                      Line(clSilver, "로컬 IP 주소를 다시 입력하여 주십시오.")}));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(ScanPrefix, "192.0.2.");
    for (int host = 1; host <= 255; ++host)
        EXPECT_EQ(Window->Cells().Text(host), before.Text(host));
    EXPECT_TRUE(ProcessEventsUntil([this] { return Window->edtIP->hasFocus(); }));
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedAddress,
                         ::testing::Values(TRefusedCase{"Empty", ""},
                                           TRefusedCase{"ThreeParts", "192.0.2"},
                                           TRefusedCase{"PartAbove255", "192.0.2.256"},
                                           TRefusedCase{"FiveParts", "192.0.2.1.5"},
                                           TRefusedCase{"Letters", "a.b.c.d"},
                                           TRefusedCase{"SpaceInside", " 192 .0.2.1"}),
                         RowName);

TEST_F(CheckIPs, AcceptedAddressIsTrimmed) {
    Window->edtIP->setText("\t 198.51.100.9 \r\n");
    Search();
    EXPECT_EQ(ScanPrefix, "198.51.100.");
    EXPECT_TRUE(ConsoleShows(StartLines("198.51.100.")));
}

TEST_F(CheckIPs, WholeRunThatCannotWorkSaysSoAndStaysIdle) {
    SetArpService(nullptr, "no packet socket");
    Search();
    EXPECT_TRUE(
        ConsoleShows(StartLines("192.0.2.") +
                     TConsoleScript{Line(
                         clRed, "이 시스템에서는 IP 검색을 할 수 없습니다. (no packet socket)")}));
    EXPECT_TRUE(Idle());
    InstallArp(false);
    ToNaming(); // the search is still possible
}

TEST_F(CheckIPs, NetworkNotDirectlyConnectedSaysSoAndLeavesTheCellsEmpty) {
    auto arp = std::make_shared<TStubArpService>(std::set{Addr("192.0.2.3")});
    arp->Link = std::nullopt;
    SetArpService(arp);
    Search();
    EXPECT_TRUE(
        ConsoleShows(StartLines("192.0.2.") +
                     TConsoleScript{Line(clRed, "이 네트워크는 이 컴퓨터에 직접 연결되어 있지 않아 "
                                                "아무 IP 도 확인하지 않았습니다.")}));
    EXPECT_TRUE(Idle());
    for (int host : {1, 3, 254})
        EXPECT_EQ(CellFill(host), Grey) << host;
    EXPECT_TRUE(arp->Probed().empty());
}

TEST_F(CheckIPs, AddressesInUseOnlyByTheCacheAreNamedWithTheirAgeInOneLine) {
    using namespace std::chrono_literals;
    InstallArp(false)->CacheAges = {{Addr("192.0.2.17"), 12340ms}, {Addr("192.0.2.3"), 800ms}};
    ToNaming();
    EXPECT_TRUE(ConsoleShows(
        NamingLines() + TConsoleScript{Line(clYellow, "응답 없이 ARP 캐시로만 사용 중으로 본 IP : "
                                                      "192.0.2.3 (0.8초 전 확인), "
                                                      "192.0.2.17 (12.3초 전 확인)")}));
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Window->Cells().Text(17).substr(0, 3), "*17"); // still counted in use
}

TEST_F(CheckIPs, HostsThatCouldNotBeProbedAreCountedAndStayEmpty) {
    InstallArp(true);
    ToNaming();
    EXPECT_TRUE(ConsoleShows(NamingLines() +
                             TConsoleScript{Line(clRed, "확인하지 못한 IP 가 254 개 있습니다."),
                                            Line(clRed, "원인: stub mechanism broken")}));
    ASSERT_TRUE(NamingDone());
    EXPECT_TRUE(Idle());
    EXPECT_EQ(CellFill(1), Grey);
    EXPECT_TRUE(Resolver->Asked().empty());
}

struct TCodeCase {
    const char* Name;
    LPARAM Code;
    const char* Text;
    TColor Fill;
};

class ProbeResultCode : public CheckIPs, public ::testing::WithParamInterface<TCodeCase> {};

TEST_P(ProbeResultCode, OnlyOneMeansInUse) {
    Window->Cells(); // the cell starts empty
    ASSERT_TRUE(PostMessage(Window->MsgWnd(), WM_CHECKIP_RESULT, 42, GetParam().Code));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Window->Cells().Text(42).empty(); }));
    EXPECT_EQ(Window->Cells().Text(42), GetParam().Text);
    EXPECT_EQ(CellFill(42), GetParam().Fill);
}

INSTANTIATE_TEST_SUITE_P(Codes, ProbeResultCode,
                         ::testing::Values(TCodeCase{"One", 1, "*42", Orange},
                                           TCodeCase{"Two", 2, "42", LightGreen},
                                           TCodeCase{"Zero", 0, "42", LightGreen},
                                           TCodeCase{"Three", 3, "42", LightGreen},
                                           TCodeCase{"MinusOne", -1, "42", LightGreen}),
                         RowName);

TEST_F(CheckIPs, NamesFromAnotherThreadAreAppendedAndAnswered) {
    auto send = [this](WPARAM host, const std::string& name) {
        COPYDATASTRUCT data;
        data.cbData = static_cast<std::uint32_t>(name.size());
        data.lpData = name.data();
        std::atomic<LRESULT> answer{-1};
        std::thread sender([&] {
            answer =
                SendMessage(Window->MsgWnd(), WM_COPYDATA, host, reinterpret_cast<LPARAM>(&data));
        });
        EXPECT_TRUE(ProcessEventsUntil([&] {
            DeliverPostedMessages();
            return answer != -1;
        })) << "no answer to WM_COPYDATA";
        sender.join();
        return answer.load();
    };
    ASSERT_TRUE(PostMessage(Window->MsgWnd(), WM_CHECKIP_RESULT, 9, 1));
    const std::string longName(1024, 'x');
    EXPECT_EQ(send(9, longName), 1);
    EXPECT_EQ(send(200, std::string("a\0b", 3)), 1); // even on an empty cell
    EXPECT_EQ(send(0, std::string(1, '\0')), 0);     // a later instance's notice is no name
    EXPECT_EQ(send(255, "far"), 0);
    EXPECT_EQ(Window->Cells().Text(9), "*9," + longName);
    EXPECT_EQ(Window->Cells().Text(200), std::string(",a\0b", 4));
    EXPECT_EQ(Window->Cells().Text(255), "");
    EXPECT_EQ(CellFill(9), Orange);
}

TEST_F(CheckIPs, ClosingWhileProbingDropsTheRestWithoutWaiting) {
    ProbeGate.Close();
    Search();
    const HWND wnd = Window->MsgWnd();
    Window->close(); // returns while every probe worker is still held
    EXPECT_EQ(Window->State(), State::Closed);
    EXPECT_FALSE(Window->tmrGrid->Enabled());
    EXPECT_FALSE(PostMessage(wnd, WM_CHECKIP_RESULT, 1, 1));
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    QCoreApplication::processEvents();
    for (int host = 1; host <= 254; ++host)
        EXPECT_EQ(Window->Cells().Text(host), "") << host;
}

TEST_F(CheckIPs, ClosingWhileNamingStopsTheNameWorker) {
    Resolver->Gate = Addr("192.0.2.3");
    ToNaming();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Resolver->WasAsked(Addr("192.0.2.3")); }));
    Window->close();
    EXPECT_EQ(Window->State(), State::Closed);
    // The worker ends while the first lookup is still blocked; that lookup is abandoned.
    ASSERT_TRUE(ProcessEventsUntil([this] { return NameWorker.Finished(); }));
    Resolver->Open();
    QCoreApplication::processEvents();
    for (int host : InUse)
        EXPECT_EQ(Window->Cells().Text(host), "*" + std::to_string(host)) << host;
}

} // namespace
