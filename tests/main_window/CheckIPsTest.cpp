#include "CheckIPsFixture.h"

#include "platform/system/MsgWindow.h"
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"
#include "tests/platform/ui/PaintRecorder.h"

#include <QLineEdit>

#include <atomic>
#include <thread>

namespace {

using State = TCheckIPsState;

// The hosts in use on the fixture's network. The remaining 251 of the 254 hosts are free.
const std::set<int> InUse = {3, 17, 100};

// The cell fills as a user sees them.
constexpr TColor Grey = RGB(232, 232, 232);
constexpr TColor Orange = RGB(255, 128, 0);
// Orange is the fill of a host in use, this one of a free host. Grey marks a cell without a
// result, and cell 255 keeps it after a scan too.
constexpr TColor LightGreen = RGB(175, 255, 162);

class CheckIPs : public CheckIPsFixture {
protected:
    // The colour that fills each cell of the grid as painted now.
    TColor CellFill(int host) {
        // The grid is painted into a bitmap, so a cell's colour can be read without showing the
        // window.
        TBitmap picture;
        Window->grd->PaintTo(picture);
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        // Samples two pixels in from the lower right corner, which is still inside the cell and
        // off the grid lines.
        return picture.Canvas().Pixel(cell.Right - 2, cell.Bottom - 2);
    }
    // Checks the button as well as the state, so a run that resets one and forgets the other does
    // not pass.
    bool Idle() { return Window->State() == State::Idle && Window->btnSearch->isEnabled(); }
};

TEST_F(CheckIPs, StartsIdleWithTheLocalAddressAndAnEmptyGrid) {
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Window->edtIP->text(), Local);
    EXPECT_TRUE(ConsoleShows({}));
    EXPECT_NE(Window->MsgWnd(), 0u);
    TBitmap picture;
    Window->grd->PaintTo(picture);
    // The exact count, 255 cells of 60 by 32 pixels, holds if each cell is blank: text in a cell
    // would take pixels away from the grey.
    EXPECT_EQ(CountPixels(picture, Grey, Rect(0, 0, 915, 561)), 255 * 60 * 32);
}

TEST_F(CheckIPs, FailedLocalAddressLeavesTheBoxEmptyAndAsksForIt) {
    Open(std::nullopt);
    EXPECT_EQ(Window->edtIP->text(), "");
    EXPECT_TRUE(ConsoleShows(
        {Line(clSilver, "로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오.")}));
    // The message window has to exist even when no local address was found.
    EXPECT_NE(Window->MsgWnd(), 0u);
    EXPECT_TRUE(Idle());
}

// The name of this machine may take a silent resolver's time-out: the window is made without
// waiting for it, and takes its address once known.
class CheckIPsLocalName : public CheckIPs {
protected:
    // Opens a window whose name lookup answers address once the gate opens.
    void OpenAsking(std::optional<std::string> local, std::optional<std::string> address) {
        // The lambda owns copies of the shared pointers, so a lookup still running on another
        // thread keeps the gate and the flag alive. The hook is set before Open, because the
        // window made there is the one that asks.
        HostNameAddress = [gate = Lookup, answered = Answered, address] {
            // The flag goes up after the gate opens and before the address is returned. It tells
            // that the answer is on its way, not that the window has received it.
            gate->Wait();
            *answered = true;
            return address;
        };
        Open(std::move(local));
    }
    void TearDown() override {
        // Opened before the base class cleans up, so a test that stops early does not leave the
        // lookup waiting at the gate.
        Lookup->Open();
        CheckIPs::TearDown();
    }
    std::shared_ptr<TGate> Lookup = std::make_shared<TGate>(false);
    std::shared_ptr<std::atomic<bool>> Answered = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(CheckIPsLocalName, TheBoxShowsTheInterfacesAddressThenTheNames) {
    OpenAsking(Local, "192.0.2.44");
    EXPECT_EQ(Window->edtIP->text(), Local); // made while the lookup is held
    EXPECT_TRUE(Idle());
    Lookup->Open();
    EXPECT_TRUE(ProcessEventsUntil([this] { return Window->edtIP->text() == "192.0.2.44"; }));
    EXPECT_TRUE(ConsoleShows({}));
}

TEST_F(CheckIPsLocalName, WhatTheUserTypedMeanwhileStays) {
    OpenAsking(Local, "192.0.2.44");
    Window->edtIP->clear();
    // The box is cleared and typed into by key events, as a user would do it, so the window can
    // tell this text from the one it filled in itself.
    QTest::keyClicks(Window->edtIP, "198.51.100.7");
    Lookup->Open();
    ASSERT_TRUE(WaitUntil([this] { return Answered->load(); }));
    // The answer is posted right after; it changes nothing that can be waited for.
    QTest::qWait(50);
    // Delivers the answer if it is still queued. Without this the check could pass merely because
    // the late address had not arrived yet.
    DeliverPostedMessages();
    EXPECT_EQ(Window->edtIP->text(), "198.51.100.7");
}

struct TNoInterfaceCase {
    const char* Name;
    std::optional<std::string> ByName;
    const char* Box;
    bool AsksForIt;
};

class CheckIPsNoInterface : public CheckIPsLocalName,
                            public ::testing::WithParamInterface<TNoInterfaceCase> {};

TEST_P(CheckIPsNoInterface, WaitsForTheNameBeforeAskingForTheAddress) {
    // No interface address is given, so the box starts empty. The request to type one must hold
    // back while the name lookup may still supply it, hence the empty console before the gate
    // opens.
    OpenAsking(std::nullopt, GetParam().ByName);
    EXPECT_EQ(Window->edtIP->text(), "");
    EXPECT_TRUE(ConsoleShows({}));
    Lookup->Open();
    const TConsoleScript asked = {
        Line(clSilver, "로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오.")};
    // The box and the console are tested in one condition, since both are settled by the same late
    // answer.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return Window->edtIP->text() == GetParam().Box &&
               ConsoleShows(GetParam().AsksForIt ? asked : TConsoleScript{});
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CheckIPsNoInterface,
    ::testing::Values(TNoInterfaceCase{"NameGivesTheAddress", "192.0.2.44", "192.0.2.44", false},
                      TNoInterfaceCase{"NameGivesNothing", std::nullopt, "", true}),
    RowName);

TEST_F(CheckIPs, ScanGoesThroughProbingAndNamingBackToIdle) {
    // Holds the lookup of host 3, which keeps the window in Naming until Open is called; otherwise
    // the pass could be over before its state is read.
    Resolver->Gate = Addr("192.0.2.3");
    Search();
    EXPECT_EQ(Window->State(), State::Probing);
    EXPECT_FALSE(Window->btnSearch->isEnabled());
    EXPECT_EQ(Window->Session()->Target().Text(), "192.0.2.0/24");
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));
    EXPECT_TRUE(ProcessEventsUntil([this] { return std::filesystem::exists(FlushMark); }));

    ASSERT_TRUE(ProbingComplete());
    EXPECT_EQ(Window->State(), State::Naming);
    EXPECT_FALSE(Window->btnSearch->isEnabled());
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    // Fetched while the pass runs, because FindThread is empty again once naming has ended.
    NameWorker = Window->FindThread();
    EXPECT_TRUE(NameWorker);

    Resolver->Open();
    ASSERT_TRUE(NamingDone());
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Window->FindThread());
    EXPECT_TRUE(ConsoleShows(NamingLines())); // the end adds no line
    // A used cell's text is an asterisk, the host number, a comma and the name. A name may itself
    // contain a comma, as 17's does, and a host without a name shows its address.
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(17), "*17,printer,17.test");
    EXPECT_EQ(Window->Cells().Text(100), "*100,192.0.2.100");
    // Goes through the whole grid: 255 stays grey, the three used hosts are orange and the others
    // are light green with their bare number as text.
    for (int host = 1; host <= 255; ++host) {
        const TColor want = host == 255 ? Grey : InUse.count(host) ? Orange : LightGreen;
        EXPECT_EQ(CellFill(host), want) << host;
        if (host < 255 && !InUse.count(host)) {
            EXPECT_EQ(Window->Cells().Text(host), std::to_string(host));
        }
    }
}

TEST_F(CheckIPs, CacheCommandThatCannotStartLeavesTheScanUnchanged) {
    FlushCommand = "no-such-command-lumvex -4 neigh flush all";
    // The window is opened again so that it is made with the changed command.
    Open(Local);
    Scan();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
    EXPECT_EQ(Window->Cells().Text(4), "4");
}

TEST_F(CheckIPs, NamingStartsOnceAsTheProbeRunEnds) {
    ProbeGate.Close();
    Search();
    // Waits until a worker is really inside a probe. The state is then seen in the middle of the
    // run and not before its start.
    ASSERT_TRUE(ProcessEventsUntil([this] { return Probes->Running > 0; }));
    DeliverPostedMessages();
    EXPECT_EQ(Window->State(), State::Probing);
    EXPECT_FALSE(Window->FindThread());
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));

    // Set before the probes are let go, or the naming pass could finish before the checks of its
    // state.
    Resolver->Gate = Addr("192.0.2.17");
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    EXPECT_EQ(Window->State(), State::Naming);
    NameWorker = Window->FindThread();
    EXPECT_TRUE(NameWorker);
    Resolver->Open();
    ASSERT_TRUE(NamingDone());
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    const auto asked = Resolver->Asked();
    // The set shows which hosts were looked up, and the size of 3 below shows that none was looked
    // up twice.
    EXPECT_EQ(std::set(asked.begin(), asked.end()),
              (std::set{Addr("192.0.2.3"), Addr("192.0.2.17"), Addr("192.0.2.100")}));
    EXPECT_EQ(asked.size(), 3u);
}

// A lookup under way holds back no other host's name.
TEST_F(CheckIPs, ANameShowsWhileAnEarlierHostIsStillLookedUp) {
    Resolver->Gate = Addr("192.0.2.3");
    ToNaming();
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return Window->Cells().Text(17) == "*17,printer,17.test" &&
               Window->Cells().Text(100) == "*100,192.0.2.100";
    }));
    // The bare number shows that 3 is still waiting while later hosts already have their names.
    EXPECT_EQ(Window->Cells().Text(3), "*3");
    EXPECT_EQ(Window->State(), State::Naming);
    Resolver->Open();
    ASSERT_TRUE(NamingDone());
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test");
}

TEST_F(CheckIPs, HostsWithoutDnsNamesShowTheirDeviceNames) {
    // Host 17 has a DNS name as well as a device name, and the DNS name wins. Host 100 has no DNS
    // name, so its device name takes the place of the address.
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
    // Tries both ways in. The click meets a disabled button, while the direct call gets past it
    // and meets the handler's own check. A different address is typed first, so a search that did
    // start would change the target.
    auto tryAgain = [this] {
        Window->edtIP->setText("198.51.100.7");
        Window->btnSearch->click();
        Window->btnSearchClick();
        EXPECT_EQ(Window->Session()->Target().Text(), "192.0.2.0/24");
    };
    tryAgain();
    EXPECT_TRUE(ConsoleShows(StartLines("192.0.2.")));
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    NameWorker = Window->FindThread();
    tryAgain();
    EXPECT_EQ(Window->State(), State::Naming);
    EXPECT_TRUE(ConsoleShows(NamingLines()));
    Resolver->Open();
    ASSERT_TRUE(NamingDone());
    // Three lookups for three used hosts: the refused attempts did not begin another naming pass.
    EXPECT_EQ(Resolver->Asked().size(), 3u);
}

struct TRefusedCase {
    const char* Name;
    const char* Text;
};

class RefusedAddress : public CheckIPs, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedAddress, LeavesGridPrefixAndStateOfTheLastScan) {
    Scan();
    // A copy, so the cells can be compared with their texts from before the refused search.
    const TResultCells before = Window->Cells();
    Window->show();
    Window->edtIP->setText(GetParam().Text);
    // The focus is put on the grid, so that finding it in the box at the end proves that the
    // refusal moved it there.
    Window->grd->setFocus();
    Search();
    EXPECT_TRUE(
        ConsoleShows({ClearConsole(), Line(clRed, "로컬 IP 가 옳바르지 않습니다."), Rule(clYellow),
                      Line(clSilver, "로컬 IP 주소를 다시 입력하여 주십시오.")}));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Window->Session()->Target().Text(), "192.0.2.0/24");
    for (int host = 1; host <= 255; ++host)
        EXPECT_EQ(Window->Cells().Text(host), before.Text(host));
    EXPECT_TRUE(ProcessEventsUntil([this] { return Window->edtIP->hasFocus(); }));
}

// Blanks around an address are trimmed, but a blank inside it is refused. A prefix of /15 is too
// wide, and /31 leaves no host to probe.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedAddress,
                         ::testing::Values(TRefusedCase{"Empty", ""},
                                           TRefusedCase{"ThreeParts", "192.0.2"},
                                           TRefusedCase{"PartAbove255", "192.0.2.256"},
                                           TRefusedCase{"FiveParts", "192.0.2.1.5"},
                                           TRefusedCase{"Letters", "a.b.c.d"},
                                           TRefusedCase{"SpaceInside", " 192 .0.2.1"},
                                           TRefusedCase{"OnlyBlanks", " \t\r\n"},
                                           TRefusedCase{"WiderThanASixteen", "192.0.2.1/15"},
                                           TRefusedCase{"NoHostInIt", "192.0.2.1/31"}),
                         RowName);

TEST_F(CheckIPs, AcceptedAddressIsTrimmed) {
    Window->edtIP->setText("\t 198.51.100.9 \r\n");
    Search();
    EXPECT_EQ(Window->Session()->Target().Text(), "198.51.100.0/24");
    EXPECT_TRUE(ConsoleShows(StartLines("198.51.100.")));
}

TEST_F(CheckIPs, WholeRunThatCannotWorkSaysSoAndStaysIdle) {
    // The text passed here comes back in brackets at the end of the red console line.
    InstallArp(nullptr, "no packet socket");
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
    // The stub reports no link to the network. Host 3 would answer a probe, so its grey cell and
    // the empty list of probed addresses show that the run stopped before probing.
    arp->Link = std::nullopt;
    InstallArp(arp);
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
    // The ages are given with 17 first, but the console line lists them by address. They are shown
    // in seconds with one decimal: 800 ms becomes 0.8 and 12340 ms becomes 12.3.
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
    // With this argument the stub's probes fail. No host counts as used, so the resolver is not
    // asked, and the 254 in the message is the whole range of hosts.
    InstallArp(true);
    Scan(); // nothing in use: the pass ends at once
    EXPECT_TRUE(ConsoleShows(NamingLines() +
                             TConsoleScript{Line(clRed, "확인하지 못한 IP 가 254 개 있습니다."),
                                            Line(clRed, "원인: stub mechanism broken")}));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(CellFill(1), Grey);
    EXPECT_TRUE(Resolver->Asked().empty());
}

// The cable was pulled during the probes: the addresses that seemed free are unknown at the
// run's end, and their cells go back to empty; the answer stands.
TEST_F(CheckIPs, ALinkLostDuringTheRunLeavesNoCellFree) {
    // The three hosts that answered stay in use. The other 251 would have been free, but a lost
    // link means their silence proves nothing.
    InstallArp(false)->Lost = "eth0 lost its carrier during the run (no carrier for a while)";
    Scan();
    EXPECT_TRUE(ConsoleShows(
        NamingLines() +
        TConsoleScript{Line(clRed, "확인하지 못한 IP 가 251 개 있습니다."),
                       Line(clRed, "원인: eth0 lost its carrier during the run (no carrier for a "
                                   "while)")}));
    for (int host = 1; host <= 254; ++host)
        EXPECT_NE(CellFill(host), LightGreen) << host;
    EXPECT_EQ(CellFill(2), Grey);
    EXPECT_EQ(Window->Cells().Text(3).substr(0, 2), "*3");
}

TEST_F(CheckIPs, NamesArriveByteForByte) {
    const std::string longName(1024, 'x');
    Resolver->Names[Addr("192.0.2.3")] = longName;
    // The length is given because the name holds a zero byte, at which a plain C string would end.
    // The cell must show 8 bytes: five for "*100," and three for the name.
    Resolver->Names[Addr("192.0.2.100")] = std::string("a\0b", 3);
    Scan();
    EXPECT_EQ(Window->Cells().Text(3), "*3," + longName);
    EXPECT_EQ(Window->Cells().Text(100), std::string("*100,a\0b", 8));
    // A name of 1024 characters must not disturb the fill of its cell.
    EXPECT_EQ(CellFill(3), Orange);
}

TEST_F(CheckIPs, ADeliveredNameRepaintsOnlyItsCell) {
    Resolver->Names[Addr("192.0.2.100")] = "hundred.test";
    Resolver->Gate = Addr("192.0.2.100");
    // Attached before the window is shown, so that the first paint is recorded too.
    TPaintRecorder recorder(*Window->grd);
    Window->show();
    ToNaming();
    // The lookups run side by side: every name but the held one shows, in any order, and what
    // they left to paint is painted before the recording starts.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Window->Cells().Text(3) == "*3,three.test" &&
               Window->Cells().Text(17) == "*17,printer,17.test";
    }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.Paints > 0; })) << "never painted";
    // Paints the grid at once, so that the earlier names leave no pending update that would be
    // mixed into the recording.
    Window->grd->repaint();
    std::set<int> drawn;
    // Wraps the grid's drawing handler. The old one is copied into draw before the assignment
    // replaces it, and is still called, so the cells look the same while their hosts are noted.
    Window->grd->OnDrawCell = [&, draw = Window->grd->OnDrawCell](TCanvas& canvas, int col, int row,
                                                                  const TRect& rect,
                                                                  TGridDrawState state) {
        drawn.insert(TResultCells::HostAt(col, row));
        draw(canvas, col, row, rect, state);
    };
    QCoreApplication::processEvents();
    // Both records are cleared after the queue has run dry and before the held name is released,
    // so what follows belongs to that name.
    recorder.Reset();
    drawn.clear();
    Resolver->Open();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Window->Cells().Text(100) == "*100,hundred.test"; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.Paints > 0; })) << "never painted";
    const TRect cell = Window->grd->CellRect(TResultCells::ColOf(100), TResultCells::RowOf(100));
    // Two separate checks: the region shows what was repainted on the screen, and the set shows
    // which cells the grid went to the trouble of drawing.
    EXPECT_EQ(recorder.Painted, QRegion(ToQRect(cell)));
    EXPECT_EQ(drawn, std::set<int>{100});
    ASSERT_TRUE(NamingDone());
}

TEST_F(CheckIPs, ClosingWhileProbingDropsTheRestWithoutWaiting) {
    ProbeGate.Close();
    Search();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Probes->Running > 0; }));
    Window->close(); // returns while every probe worker is still held
    EXPECT_EQ(Window->State(), State::Closed);
    EXPECT_FALSE(Window->Session());
    // The held probes finish after the window has closed. Their results must not reach the cells.
    ProbeGate.Open();
    ASSERT_TRUE(ProbingComplete());
    QCoreApplication::processEvents();
    for (int host = 1; host <= 254; ++host)
        EXPECT_EQ(Window->Cells().Text(host), "") << host;
}

TEST_F(CheckIPs, ClosingWhileNamingStopsTheNameWorker) {
    Resolver->Gate = Addr("192.0.2.3");
    ToNaming();
    // The hosts whose lookups are not held are named; 3's stays under way.
    ASSERT_TRUE(ProcessEventsUntil([this] {
        // Makes sure that the lookup of 3 is under way, since closing before it began would be a
        // different case.
        return Resolver->WasAsked(Addr("192.0.2.3")) &&
               Window->Cells().Text(17) == "*17,printer,17.test";
    }));
    Window->close();
    EXPECT_EQ(Window->State(), State::Closed);
    // The worker ends while that lookup is still blocked; the lookup is abandoned.
    ASSERT_TRUE(ProcessEventsUntil([this] { return NameWorker.Finished(); }));
    Resolver->Open();
    // Gives the released lookup time to deliver its name, which the closed window must ignore.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->Cells().Text(3), "*3");
}

} // namespace

namespace {

struct TPageCase {
    const char* Name;
    qreal Ratio;
    bool Broken; // every probe fails: two red lines follow the run's four
};

// Lets GoogleTest print a case by its name. It is found by argument-dependent lookup, so it must
// stay in the same namespace as TPageCase.
void PrintTo(const TPageCase& row, std::ostream* out) {
    *out << row.Name;
}

class ProbeRunPage : public CheckIPsFixture, public ::testing::WithParamInterface<TPageCase> {};

// The notes after the run's answer went past the console's last row, and the page shown began
// with the name pass's lines: the answer itself was a scroll away.
TEST_P(ProbeRunPage, BeginsWithTheRunsAnswer) {
    using namespace std::chrono_literals;
    // Set before the run, so the page is laid out at this ratio when the lines are written.
    Window->crt->SetDeviceRatio(GetParam().Ratio);
    InstallArp(GetParam().Broken)->CacheAges = {{Addr("192.0.2.17"), 800ms}};
    ToNaming();
    // The case needs more lines than the console can show. If a layout change made them fit, this
    // stops the test instead of letting it pass without testing anything.
    ASSERT_GT(Window->crt->ScrolledBack(), 0) << "the notes fit the page: no case";
    EXPECT_EQ(Window->crt->ShownText().section('\n', 0, 0),
              QString::fromUtf8("모든 IP 에 대한 사용 여부를 확인했습니다."));
    EXPECT_TRUE(Window->crt->PageStartShown());
    // The page must still begin with the answer after the naming pass has ended, so its end may
    // not scroll the console.
    ASSERT_TRUE(NamingDone());
    EXPECT_TRUE(Window->crt->PageStartShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeRunPage,
                         ::testing::Values(TPageCase{"CacheNote", 1, false},
                                           TPageCase{"CacheNoteAt2x", 2, false},
                                           TPageCase{"Unprobed", 1, true},
                                           TPageCase{"UnprobedAt2x", 2, true}),
                         RowName);

} // namespace
