#include "CheckIPsFixture.h"

#include "main_window/CellNotes.h"
#include "main_window/ResultCellPaint.h"
#include "platform/ui/StringGrid.h"
#include "tests/ScratchDir.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

const std::string Network = "192.0.2.0/24 test";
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
        system.HistoryPath = HistoryPath;
        system.NetworkKey = [](const TBlock24&, TProbeResults) { return Network; };
        system.RecentDays = RecentDays;
        system.History.KeepDays = KeepDays;
    }

    bool Recalled() {
        return ProcessEventsUntil([this] { return Window->Notes().has_value(); });
    }
    std::optional<TNetworkMemory> Remembered() {
        auto open = TScanHistory::Open(HistoryPath);
        auto memory = open ? open->History->Recall(Network) : TResult<TNetworkMemory>(open.Err());
        return memory ? std::optional(std::move(*memory)) : std::nullopt;
    }
    int RunsRecorded() {
        const auto memory = Remembered();
        return memory ? memory->Runs : -1;
    }
    // The runs the file still holds a row for.
    std::int64_t RunRows() {
        TSqliteDb db;
        std::string error;
        if (db.Open(HistoryPath, error) != SQLITE_OK)
            return -1;
        TSqliteStatement rows(db, "SELECT count(*) FROM runs");
        return rows.Step() == SQLITE_ROW ? rows.Int(0) : -1;
    }
    // A pixel of the host's cell as painted now; negative offsets count from its far edges.
    TColor CellPixel(int host, int dx, int dy) {
        TBitmap picture;
        Window->grd->PaintTo(picture);
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        return picture.Canvas().Pixel(dx >= 0 ? cell.Left + dx : cell.Right + dx,
                                      dy >= 0 ? cell.Top + dy : cell.Bottom + dy);
    }

    // The tooltip the grid shows when the pointer rests on the host's cell.
    QString HintOver(int host) {
        const TRect cell =
            Window->grd->CellRect(TResultCells::ColOf(host), TResultCells::RowOf(host));
        const QPoint at(cell.Left + 30, cell.Top + 16);
        QHelpEvent help(QEvent::ToolTip, at, Window->grd->mapToGlobal(at));
        QCoreApplication::sendEvent(Window->grd, &help);
        return QToolTip::text();
    }

    TScratchMember Scratch;
    std::string HistoryPath;
    int RecentDays = 30;
    int KeepDays = 400;
};

} // namespace

TEST_F(HistoryWindow, GoneHostIsPalerAndOtherCellsKeepTheirColours) {
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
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
    HistoryPath = Scratch.WriteFile("not-a-folder", "x") + "/history.sqlite3";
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
    EXPECT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 2; }))
        << "runs recorded: " << RunsRecorded();
    Scan();
    EXPECT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 3; }))
        << "runs recorded: " << RunsRecorded();
    // The second scan compares with the first one's record: 50 is gone since before it.
    ASSERT_TRUE(Recalled());
    EXPECT_FALSE((*Window->Notes())[49].Change.Gone);
    EXPECT_FALSE((*Window->Notes())[16].Change.New);
}

// It used to count as a sighting: the cache's word alone moved the address's last time on.
TEST_F(HistoryWindow, AddressInUseOnlyByTheCacheKeepsItsLastSighting) {
    using namespace std::chrono_literals;
    const auto before = Remembered();
    ASSERT_TRUE(before && before->Hosts[2].LastSeen && !before->Hosts[2].Macs.empty());
    InstallArp(false)->CacheAges = {{Addr("192.0.2.3"), 5000ms}};
    Scan();
    ASSERT_TRUE(Recalled()) << "the history never answered";
    EXPECT_EQ((*Window->Notes())[2].LastSeen, before->Hosts[2].LastSeen);
    ASSERT_TRUE(ProcessEventsUntil([this] { return RunsRecorded() == 2; }))
        << "runs recorded: " << RunsRecorded();
    const auto after = Remembered();
    ASSERT_TRUE(after);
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
    EXPECT_EQ(RunRows(), 1) << "the run of a day ago is still there";
}
