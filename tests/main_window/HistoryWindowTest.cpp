#include "CheckIPsFixture.h"

#include "main_window/CellNotes.h"
#include "main_window/ResultCellPaint.h"
#include "platform/ui/StringGrid.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <QHelpEvent>
#include <QToolTip>

#include <poll.h>

#include <atomic>

namespace {

// Used for the seeded run and returned by the stubbed key function, so that each scan is compared
// with that run.
const std::string Network = "192.0.2.0/24 test";
// The second address that answers for host 17 in the conflict test.
constexpr TMacAddress Intruder{0x02, 0x42, 0xac, 0x11, 0x00, 0x02};

// The window with a history in a scratch folder: before this scan, hosts 3 and 50 were in use
// a day ago; this scan finds 3, 17 and 100.
class HistoryWindow : public CheckIPsFixture {
protected:
    void SetUp() override {
        Scratch.SetUp();
        HistoryPath = Scratch.PathOf("history.sqlite3");
        auto open = TScanHistory::Open(HistoryPath);
        ASSERT_TRUE(open) << open.Reason();
        const TRunRecord before{
            Network,
            HistoryNow() - 24 * 3600,
            {{3, TMacAddress{0x02, 0, 0, 0, 0, 3}}, {50, TMacAddress{0x02, 0, 0, 0, 0, 50}}}};
        const auto recorded = open->History->Record(before);
        ASSERT_TRUE(recorded) << recorded.Reason();
        CheckIPsFixture::SetUp();
    }
    void TearDown() override {
        CheckIPsFixture::TearDown();
        Scratch.TearDown();
    }
    void Configure(TCheckIPsSystem& system) override {
        system.Wake = [this](const TWakeCommand& command, const TWorkerStop& stop) {
            {
                const std::lock_guard lock(WakeLock);
                Woken.push_back(command);
            }
            if (HoldWake) {
                // A device that never answers: the wait ends only by the stop.
                WakeWaiting = true;
                pollfd entry{stop.Wake, POLLIN, 0};
                poll(&entry, 1, 20'000);
                WakeStopped = stop.Token.stop_requested();
            }
            return WakeOutcome;
        };
        system.HistoryPath = HistoryPath;
        system.NetworkKey = [](const TBlock24&, TProbeResults) { return Network; };
        system.RecentDays = RecentDays;
        system.History.KeepDays = KeepDays;
    }

    // Notes stay unset until the history has answered, which can be later than the end of the
    // scan.
    bool Recalled() {
        return ProcessEventsUntil([this] { return Window->Notes().has_value(); });
    }
    // Opens the file afresh at each call and so sees what has been stored, not what the window
    // holds in memory. A failed open or a failed recall both give nullopt.
    std::optional<TNetworkMemory> Remembered() {
        auto open = TScanHistory::Open(HistoryPath);
        auto memory = open ? open->History->Recall(Network) : TResult<TNetworkMemory>(open.Err());
        return memory ? std::optional(std::move(*memory)) : std::nullopt;
    }
    int RunsRecorded() {
        const auto memory = Remembered();
        // -1 sets a failed read apart from a network with no runs.
        return memory ? memory->Runs : -1;
    }
    // The runs the file still holds a row for.
    std::int64_t RunRows() {
        TSqliteDb db;
        std::string error;
        if (db.Open(HistoryPath, error) != SQLITE_OK)
            return -1;
        // Counts the rows themselves, because the run count in the network's memory can be higher
        // once old runs have been removed.
        TSqliteStatement rows(db, "SELECT count(*) FROM runs");
        return rows.Step() == SQLITE_ROW ? rows.Int(0) : -1;
    }
    // A pixel of the host's cell as painted now; negative offsets count from its far edges.
    TColor CellPixel(int host, int dx, int dy) {
        TBitmap picture;
        Window->grd->PaintTo(picture);
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        // With -1 and 0 this is the top right pixel, where a conflict is marked; with -2 and -2 it
        // is a pixel of the fill.
        return picture.Canvas().Pixel(dx >= 0 ? cell.Left + dx : cell.Right + dx,
                                      dy >= 0 ? cell.Top + dy : cell.Bottom + dy);
    }

    // The tooltip the grid shows when the pointer rests on the host's cell.
    QString HintOver(int host) {
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        // About the middle of a cell of 60 by 32 pixels.
        const QPoint at(cell.Left + 30, cell.Top + 16);
        QHelpEvent help(QEvent::ToolTip, at, Window->grd->mapToGlobal(at));
        QCoreApplication::sendEvent(Window->grd, &help);
        return QToolTip::text();
    }

    TScratchMember Scratch;
    std::mutex WakeLock;
    std::vector<TWakeCommand> Woken; // what the window asked to wake, on its worker
    TResult<TWakeOutcome> WakeOutcome = TWakeOutcome{};
    bool HoldWake = false;
    std::atomic<bool> WakeWaiting{false}, WakeStopped{false};
    std::string HistoryPath;
    // How many days back a host must have been seen for its free cell to be paler; with 0 no cell
    // is.
    int RecentDays = 30;
    int KeepDays = 400;
};

// A wake's outcome, and what the console says of it.
struct TWakeCase {
    const char* Name;
    TResult<TWakeOutcome> Outcome;
    const char* Said;
};

class WakeWindow : public HistoryWindow, public ::testing::WithParamInterface<TWakeCase> {};

} // namespace

TEST_F(HistoryWindow, GoneHostIsPalerAndOtherCellsKeepTheirColours) {
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    // Host 50 was seen a day ago, within the 30 days, and is now free. Host 51 was never seen and
    // keeps the ordinary free colour.
    EXPECT_EQ(CellPixel(50, -2, -2), CellRecentFreeColor);
    EXPECT_EQ(CellPixel(51, -2, -2), CellFreeColor);
    EXPECT_EQ(CellPixel(17, -2, -2), CellInUseColor);
    EXPECT_EQ(CellPixel(255, -2, -2), CellEmptyColor);
    EXPECT_TRUE((*Window->Notes())[49].Change.Gone);
    EXPECT_TRUE((*Window->Notes())[16].Change.New);
}

TEST_F(HistoryWindow, RecentDaysZeroShowsNoPalerCell) {
    RecentDays = 0;
    Open(Local);
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    EXPECT_EQ(CellPixel(50, -2, -2), CellFreeColor);
}

TEST_F(HistoryWindow, ConflictIsMarkedAndReported) {
    auto arp = std::make_shared<TStubArpService>(
        std::set{Addr("192.0.2.3"), Addr("192.0.2.17"), Addr("192.0.2.100")});
    arp->OtherMacs[Addr("192.0.2.17")] = {Intruder};
    InstallArp(std::move(arp));
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    EXPECT_EQ(CellPixel(17, -1, 0), clRed);
    EXPECT_EQ(CellPixel(17, -2, -2), CellInUseColor);
    EXPECT_EQ(CellPixel(3, -1, 0), CellInUseColor);

    const THostNotes& notes = (*Window->Notes())[16];
    EXPECT_EQ(notes.ConflictMacs, (std::vector<TMacAddress>{{0x02, 0, 0, 0, 0, 17}, Intruder}));
    Window->crt->Clear();
    ClickHost(17);
    TConsoleScript expected{Colored(clSilver, "IP:192.0.2.17 >>>> "),
                            Colored(clYellow, " printer,17.test"),
                            Line(clSilver, " 이(가) 사용 중입니다.")};
    const auto lines = CellNoteLines(notes);
    ASSERT_EQ(lines.size(), 3u) << "MAC, new since the last run, conflict";
    EXPECT_TRUE(lines[2].Text.contains("02:42:ac:11:00:02"));
    for (const TNoteLine& line : lines)
        expected.push_back(Line(line.Color, line.Text));
    EXPECT_TRUE(ConsoleShows(expected));
    EXPECT_TRUE(HintOver(17).contains("IP 충돌")) << HintOver(17).toStdString();
    EXPECT_TRUE(HintOver(17).startsWith("192.0.2.17\n")) << HintOver(17).toStdString();
    EXPECT_TRUE(HintOver(3).startsWith("192.0.2.3\n이름: three.test (DNS)\nMAC: 02:00:00:00:00:03"))
        << HintOver(3).toStdString();
    EXPECT_TRUE(Window->CellHint(255).isEmpty());
}

// What the history knows of a device's IPv6 addresses, by its MAC, is in its click report and
// its tooltip; a free address says nothing of what its last device held.
TEST_F(HistoryWindow, IPv6AddressesOfTheMacAreInTheReportAndTheTooltip) {
    const THistoryTime heard = HistoryNow() - 3600;
    {
        auto open = TScanHistory::Open(HistoryPath);
        ASSERT_TRUE(open) << open.Reason();
        const auto recorded = open->History->RecordIPv6({{{0x02, 0, 0, 0, 0, 17}, "fe80::11"},
                                                         {{0x02, 0, 0, 0, 0, 17}, "fd77::11"},
                                                         {{0x02, 0, 0, 0, 0, 50}, "fd77::32"}},
                                                        heard);
        ASSERT_TRUE(recorded) << recorded.Reason();
    }
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    const QString when = LocalTimeText(heard);
    const QString ipv6 = "  IPv6: fd77::11 (unique-local, " + when +
                         " 확인), fe80::11 (link-local, " + when + " 확인)";
    const auto lines = CellNoteLines((*Window->Notes())[16]);
    ASSERT_EQ(lines.size(), 3u) << "MAC, IPv6, new since the last run";
    EXPECT_EQ(lines[1].Text, ipv6);
    Window->crt->Clear();
    ClickHost(17);
    TConsoleScript expected{Colored(clSilver, "IP:192.0.2.17 >>>> "),
                            Colored(clYellow, " printer,17.test"),
                            Line(clSilver, " 이(가) 사용 중입니다.")};
    for (const TNoteLine& line : lines)
        expected.push_back(Line(line.Color, line.Text));
    EXPECT_TRUE(ConsoleShows(expected));
    EXPECT_TRUE(HintOver(17).contains("\n" + ipv6.trimmed() + "\n")) << HintOver(17).toStdString();
    EXPECT_FALSE(HintOver(50).contains("IPv6")) << HintOver(50).toStdString();
    EXPECT_FALSE(HintOver(3).contains("IPv6")) << HintOver(3).toStdString();
}

// What a device said of itself is in its tooltip and its click report: its kind and evidence.
TEST_F(HistoryWindow, KindIsInTheTooltip) {
    TDeviceFacts printer;
    printer.MdnsServices = {"_ipp._tcp"};
    printer.MdnsModel = "LJ";
    Devices->Names = {{Addr("192.0.2.17"), TDeviceNameSource::Mdns, "", printer}};
    Open(Local);
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    // It comes after the names: DNS named every host before the devices were heard.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return HintOver(17).contains("\n종류: printer (mDNS _ipp._tcp; mDNS model=LJ)\n");
    })) << HintOver(17).toStdString();
    EXPECT_FALSE(HintOver(3).contains("종류")) << HintOver(3).toStdString();
}

// It used to be silent: the search went on and nothing said the history was not kept.
TEST_F(HistoryWindow, HistoryThatCannotBeOpenedIsSaidOnTheConsole) {
    // The path leads through a regular file as if it were a folder, so opening fails whatever the
    // permissions are.
    HistoryPath = Scratch.WriteFile("not-a-folder", "x") + "/history.sqlite3";
    // Taken from the same call on the same path, so the test does not depend on the wording of the
    // error.
    const std::string reason = TScanHistory::Open(HistoryPath).Reason();
    ASSERT_FALSE(reason.empty());
    Open(Local);
    Scan();
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return ConsoleShows(NamingLines() +
                            TConsoleScript{Line(clRed, "검색 기록 오류: history: " +
                                                           QString::fromStdString(reason))});
    }));
    EXPECT_EQ(Window->Cells().Text(3), "*3,three.test"); // the search itself is whole
}

TEST_F(HistoryWindow, CompleteRunIsRecordedOnce) {
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    // The seeded run counts as the first, so one scan makes 2 and the next makes 3.
    EXPECT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 2; }))
        << "runs recorded: " << RunsRecorded();
    Scan();
    EXPECT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 3; }))
        << "runs recorded: " << RunsRecorded();
    // The second scan compares with the first one's record: 50 is gone since before it.
    ASSERT_TRUE(Recalled());
    // Host 50 was already missing from the first scan and host 17 was already in it, so neither is
    // a change any more.
    EXPECT_FALSE((*Window->Notes())[49].Change.Gone);
    EXPECT_FALSE((*Window->Notes())[16].Change.New);
}

// It used to count as a sighting: the cache's word alone moved the address's last time on.
TEST_F(HistoryWindow, AddressInUseOnlyByTheCacheKeepsItsLastSighting) {
    using namespace std::chrono_literals;
    const auto before = Remembered();
    // Makes sure that host 3 has a time and an address to compare; without them the checks below
    // would prove nothing.
    ASSERT_TRUE(before && before->Hosts[2].LastSeen && !before->Hosts[2].Macs.empty());
    InstallArp(false)->CacheAges = {{Addr("192.0.2.3"), 5000ms}};
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    EXPECT_EQ((*Window->Notes())[2].LastSeen, before->Hosts[2].LastSeen);
    ASSERT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 2; }))
        << "runs recorded: " << RunsRecorded();
    const auto after = Remembered();
    ASSERT_TRUE(after);
    // Being in use and being sighted are kept apart: host 3 belongs to the latest run, yet its
    // last time stays that of the day before.
    EXPECT_TRUE(after->Hosts[2].InLastRun);
    EXPECT_EQ(after->Hosts[2].LastSeen, before->Hosts[2].LastSeen);
    EXPECT_EQ(after->Hosts[2].Macs.at(0).Last, before->Hosts[2].Macs.at(0).Last);
    EXPECT_EQ(after->Hosts[16].LastSeen, after->LastRun) << "an answer is a sighting";
}

// The window hands its days to the history: with none, only each network's latest run stays.
TEST_F(HistoryWindow, RunsAreKeptForTheDaysGiven) {
    KeepDays = 0;
    Open(Local);
    Scan();
    ASSERT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 2; }))
        << "runs recorded: " << RunsRecorded();
    // Two runs were counted but one row is left, that of the scan just made.
    EXPECT_EQ(RunRows(), 1) << "the run of a day ago is still there";
}

// Host 50 had a MAC a day ago and is free now; 3 is in use, 51 was never seen.
TEST_F(HistoryWindow, OnlyAFreeAddressWithAMacInTheHistoryCanBeWoken) {
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    EXPECT_EQ(Window->WakeMacOf(50), (TMacAddress{0x02, 0, 0, 0, 0, 50}));
    EXPECT_EQ(Window->WakeMacOf(3), std::nullopt);
    EXPECT_EQ(Window->WakeMacOf(51), std::nullopt);
    Window->crt->Clear();
    ClickHost(50);
    EXPECT_TRUE(Window->crt->ShownText().contains("깨우기로 02:00:00:00:00:32 을(를)"))
        << Window->crt->ShownText().toStdString();
    Window->crt->Clear();
    ClickHost(51);
    EXPECT_FALSE(Window->crt->ShownText().contains("깨우기"));
}

TEST_P(WakeWindow, TheMenusWakeRunsOnAWorkerAndTheConsoleSaysTheAnswer) {
    WakeOutcome = GetParam().Outcome;
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    ShowActive();
    Window->grd->setFocus();
    Window->grd->SetCurrent(TResultCells::ColOf(50), TResultCells::RowOf(50));
    InMenu(Qt::Key_W, [&] { QTest::keyClick(Window->grd, Qt::Key_F10, Qt::ShiftModifier); });
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Window->crt->ShownText().contains(QString::fromUtf8(GetParam().Said));
    })) << Window->crt->ShownText().toStdString();
    const std::lock_guard lock(WakeLock);
    ASSERT_EQ(Woken.size(), 1u);
    EXPECT_EQ(Woken[0].Mac, (TMacAddress{0x02, 0, 0, 0, 0, 50}));
    EXPECT_EQ(Woken[0].Address, 0xC0000232u); // 192.0.2.50
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WakeWindow,
    ::testing::Values(
        TWakeCase{"Awake", TWakeOutcome{.Awake = true, .Took = std::chrono::milliseconds(2500)},
                  "192.0.2.50 (02:00:00:00:00:32) 이(가) 2.5 초 만에 응답했습니다"},
        TWakeCase{"NoAnswer", TWakeOutcome{},
                  "192.0.2.50 (02:00:00:00:00:32) 이(가) 60 초 안에 응답하지 않았습니다."},
        TWakeCase{"Failed", Error("no probe helper"),
                  "192.0.2.50 을(를) 깨울 수 없습니다: no probe helper"}),
    RowName);

// The window owns its wakes: closing it ends one still waiting, well before its own wait.
TEST_F(HistoryWindow, AWakeStillWaitingEndsWithTheWindow) {
    HoldWake = true;
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    Window->WakeHost(50);
    ASSERT_TRUE(ProcessEventsUntil([&] { return WakeWaiting.load(); })) << "no wake started";
    Window.reset();
    EXPECT_TRUE(
        TWorkers::WaitForRetired(std::chrono::steady_clock::now() + std::chrono::seconds(5)));
    EXPECT_TRUE(WakeStopped);
}
