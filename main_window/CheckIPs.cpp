#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiBtn.h"
#include "controls/panels/qbFlat.h"
#include "main_window/AddressCheckRun.h"
#include "main_window/CellHintFilter.h"
#include "main_window/CellName.h"
#include "main_window/CellNotes.h"
#include "main_window/CellReport.h"
#include "main_window/DhcpRead.h"
#include "main_window/LocalAddressLookup.h"
#include "main_window/NetworkText.h"
#include "main_window/ResultCellPaint.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/ProbeHelperDhcp.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/Process.h"
#include "platform/system/Timer.h"
#include "platform/system/Trace.h"
#include "platform/ui/DesktopNotice.h"
#include "platform/ui/StatusText.h"
#include "platform/ui/StringGrid.h"
#include "scan/AddressFormat.h"
#include "scan/ScanMessages.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <utility>

namespace {
// No host answered for these; only the system's ARP cache still held them (it could not be
// emptied without privilege).
QString CacheOnlyLine(const TScanSession& session) {
    QStringList items;
    for (const TCacheAnswer& host : session.CacheOnly())
        items << TfrmCheckIPs::tr("%1 (%2초 전 확인)")
                     .arg(QString::fromStdString(
                         DottedHostOrder(session.Target().HostAt(host.Index))))
                     .arg(host.Age.count() / 1000.0, 0, 'f', 1);
    return TfrmCheckIPs::tr("응답 없이 ARP 캐시로만 사용 중으로 본 IP : %1").arg(items.join(", "));
}

void WriteNoLocalAddress(TqbCrtPanel& crt) {
    crt.WriteLnColor(
        clSilver,
        TfrmCheckIPs::tr("로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오."));
}
} // namespace

TCheckIPsSystem DefaultCheckIPsSystem() {
    return {.LocalAddress = InterfaceIPv4Address,
            .HostNameAddress = HostNameIPv4Address,
            .ArpFlushCommand = ArpCacheFlushCommand,
            .HistoryPath = DefaultHistoryPath(),
            .NetworkKey = CurrentNetworkKey,
            .OpenArpService = SystemArpServiceOpener(),
            .Watch = true,
            .Notify = ShowDesktopNotice,
            .ListenDhcp = DhcpWireThroughHelper,
            .AskDhcpServers = SystemDhcpServersQuery(),
            .DhcpDefaults = DefaultDhcpSources()};
}

TfrmCheckIPs::TfrmCheckIPs(TCheckIPsSystem system) : FSystem(std::move(system)) {
    CreateComponents();
    CreateOverview();
    CreateKeys();
    new TCellHintFilter(
        grd, [this](int col, int row) { return CellHint(TResultCells::HostAt(col, row)); });
    frmQbNoCaptionCreate();
}

TfrmCheckIPs::~TfrmCheckIPs() {
    FSession.reset();
    if (FState != TCheckIPsState::Closed)
        frmQbNoCaptionClose();
}

// Nothing here waits for a name: the address box shows what the interfaces give, and the
// address of this machine's name replaces it once a worker has it.
void TfrmCheckIPs::frmQbNoCaptionCreate() {
    const auto local = !FSystem.Networks.empty() ? std::optional(Trim(FSystem.Networks))
                       : FSystem.LocalAddress    ? FSystem.LocalAddress()
                                                 : std::nullopt;
    edtIP->setText(local ? QString::fromStdString(*local) : QString());
    Trace("address", local.value_or(""));
    FHadLocalAddress = local.has_value();
    crt->SetFont(TFontSpec::Of("굴림체", 9));
    FMsgWnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    if (!FSystem.Networks.empty() || !FSystem.HostNameAddress ||
        !StartLocalAddressLookup(FLookups, FSystem.HostNameAddress, FMsgWnd))
        LocalAddressKnown(std::nullopt);
}

// What the user typed meanwhile stays; so does a box the interfaces filled when the name gives
// nothing.
void TfrmCheckIPs::LocalAddressKnown(const std::optional<std::string>& address) {
    Trace("local-name", address.value_or(""));
    if (address && !edtIP->isModified() && edtIP->text() != QString::fromStdString(*address)) {
        edtIP->setText(QString::fromStdString(*address));
        Trace("address", *address);
    }
    // Written once the console has its font.
    if (!address && !FHadLocalAddress && edtIP->text().isEmpty())
        WriteNoLocalAddress(*crt);
}

void TfrmCheckIPs::btnSearchClick() {
    if (FState != TCheckIPsState::Idle)
        return;
    // Read once: the search and everything it shows use this target, not the text.
    const auto target = ParseScanTarget(Trim(edtIP->text().toStdString()));
    if (!target) {
        crt->Clear();
        crt->WriteLnColor(clRed, tr("로컬 IP 가 옳바르지 않습니다."));
        crt->DrawRule(clYellow);
        crt->WriteLnColor(clSilver, tr("로컬 IP 주소를 다시 입력하여 주십시오."));
        edtIP->setFocus();
        return;
    }
    FBlock = target->Block(0);
    FSearched = true;
    const bool wide = target->BlockCount() > 1;
    const QString prefix = QString::fromStdString(FBlock.PrefixText());
    crt->Clear();
    crt->WriteLnColor(clWhite, tr("IP 검색을 시작합니다. : ") +
                                   (wide ? QString::fromStdString(
                                               DottedHostOrder(target->HostAt(0)) + " ~ " +
                                               DottedHostOrder(target->HostAt(target->Count() - 1)))
                                         : prefix + "1 ~ " + prefix + "254"));
    crt->DrawRule(clGreen);
    crt->WriteLnColor(clSilver,
                      tr("IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다."));
    crt->WriteLn(tr("잠시만 기다려 주십시오."));
    StopWatch();
    lblCounts->SetStatus({}, tr("검색 중"));
    StartProcess(FSystem.ArpFlushCommand, 0);
    FNotes.reset();
    FSession.reset();
    ClearGrid();
    btnSearch->setEnabled(false);
    FState = TCheckIPsState::Probing;
    StartDhcp();
    Trace("search", FBlock.PrefixText());
    TScanOptions options;
    options.Probe.Rate = FSystem.ProbeRate;
    options.HistoryPath = FSystem.NetworkKey ? FSystem.HistoryPath : std::string();
    options.History = FSystem.History;
    if (FSystem.NetworkKey)
        options.NetworkKey = FSystem.NetworkKey;
    options.OpenService = FSystem.OpenArpService;
    options.ListenDhcp = FSystem.ListenDhcp;
    options.Resolver = FSystem.Resolver;
    options.DeviceNames = FSystem.DeviceNames;
    options.StartFailure = FSystem.StartFailure;
    StopDhcpServers();
    FSession = std::make_unique<TScanSession>(*target, std::move(options), *this);
    StartOverview(*target);
    if (const auto started = FSession->Start(); started) {
        AskDhcpServers();
    } else {
        btnSearch->setEnabled(true);
        FState = TCheckIPsState::Idle;
        if (started.Err().Code == TErrorCode::LinkDown)
            crt->WriteLnColor(clRed, tr("네트워크 연결이 꺼져 있어 아무 IP 도 확인하지 "
                                        "않았습니다. (%1)")
                                         .arg(QString::fromStdString(started.Reason())));
        else if (started.Err().Code == TErrorCode::NotConnected)
            crt->WriteLnColor(clRed, tr("이 네트워크는 이 컴퓨터에 직접 연결되어 있지 않아 "
                                        "아무 IP 도 확인하지 않았습니다."));
        else
            crt->WriteLnColor(clRed, tr("이 시스템에서는 IP 검색을 할 수 없습니다. (%1)")
                                         .arg(QString::fromStdString(started.Reason())));
    }
    if (FState == TCheckIPsState::Probing)
        Trace("method", FSession->Method() == TProbeMethod::Fast ? "fast" : "unprivileged");
}

// The session starts the name pass as it tells of the probe run's end, once per scan.
void TfrmCheckIPs::ProbeRunEnded() {
    Trace("probe-end");
    crt->Clear();
    crt->WriteLnColor(clLime, tr("모든 IP 에 대한 사용 여부를 확인했습니다."));
    crt->DrawRule(clSilver);
    crt->WriteLnColor(clSilver, tr("사용하고 있는 IP 의 호스트 이름을 검색하겠습니다."));
    crt->WriteLn(tr("호스트 이름 검색은 다소 시간이 걸립니다."));
    ForgetUnknownCells();
    if (const std::size_t unprobed = FSession->Unprobed(); unprobed > 0) {
        crt->WriteLnColor(clRed, tr("확인하지 못한 IP 가 %n 개 있습니다.", nullptr, int(unprobed)));
        if (const std::string reason = FSession->UnprobedReason(); !reason.empty())
            crt->WriteLnColor(clRed, tr("원인: %1").arg(QString::fromStdString(reason)));
    }
    if (!FSession->CacheOnly().empty())
        crt->WriteLnColor(clYellow, CacheOnlyLine(*FSession));
    // The kernel's neighbour table keeps one MAC per address: a second one never shows.
    if (!FSession->SeesConflicts())
        crt->WriteLnColor(clSilver, tr("권한 없이 검색하여 IP 충돌은 확인할 수 없습니다."));
    // Silence on the wire is no news of any address: the user is told it was not listened to.
    if (const std::string& unheard = FSession->DhcpUnheard(); !unheard.empty())
        crt->WriteLnColor(
            clSilver,
            tr("회선의 DHCP 는 듣지 못했습니다. (%1)").arg(QString::fromStdString(unheard)));
    FState = TCheckIPsState::Naming;
    ShowCounts(false);
    for (const TError& error : std::exchange(FPendingFailures, {}))
        Failure(error);
    if (auto answer = std::exchange(FDhcpPending, std::nullopt))
        WriteDhcpServers(*answer);
    WriteDhcpWarnings();
    // The page begins with the run's answer; notes that went past its last row are below it.
    crt->ShowPageStart();
}

// The window's own message window takes the answer of its own-address lookup; the run messages
// go to each search's session.
void TfrmCheckIPs::MsgWndProc(TMessage& message) {
    if (message.Msg == WM_LOCAL_ADDRESS) // StartLocalAddressLookup's worker
        LocalAddressKnown(Take<WM_LOCAL_ADDRESS>(message));
    else if (message.Msg == WM_DHCP_SERVERS) // StartDhcpServersLookup's worker
        TakeDhcpServers(Take<WM_DHCP_SERVERS>(message));
    else if (message.Msg == WM_ADDRESS_CHECK) { // StartAddressCheck's worker
        const TAddressCheckAnswer answer = Take<WM_ADDRESS_CHECK>(message);
        CheckAnswered(answer.Address, answer.Result);
    } else if (message.Msg == WM_DHCP_READ) // StartDhcpRead's worker
        DhcpRead(Take<WM_DHCP_READ>(message));
}

// The session, as it takes a batch of WM_CHECKIP_RESULT.
void TfrmCheckIPs::ProbeResult(std::size_t index) {
    const THostOutcome& host = FSession->Hosts()[index];
    if (Wide())
        TakeTileResult(index);
    // A broken mechanism says nothing about the address: its cell stays empty, never free.
    const auto hostNo = HostNoOf(index);
    if (!host.Known() || !hostNo)
        return;
    FCells.SetProbeResult(*hostNo, host.InUse() ? 1 : 2);
    InvalidateHost(*hostNo);
}

// A result the run took back at its end (its link went down meanwhile) is shown no longer.
void TfrmCheckIPs::ForgetUnknownCells() {
    for (int hostNo = 1; hostNo <= HostCount; ++hostNo) {
        const THostOutcome* host = HostOf(hostNo);
        if (host && !host->Known() && !FCells.Text(hostNo).empty()) {
            FCells.ClearHost(hostNo);
            InvalidateHost(hostNo);
        }
    }
    for (std::size_t i = 0; Wide() && i < FSession->Hosts().size(); ++i)
        TakeTileResult(i);
}

// The session, as it takes WM_FINDHOST_NAME: a name from DNS, mDNS, UPnP or NetBIOS (or the
// dotted address) that TFindHostNameThread settled.
void TfrmCheckIPs::NameFound(std::size_t index) {
    const auto hostNo = HostNoOf(index);
    if (!hostNo)
        return;
    FCells.AppendName(*hostNo, FSession->Hosts()[index].Name.value_or(""));
    InvalidateHost(*hostNo);
}

void TfrmCheckIPs::NamesEnded() {
    Trace("names-end");
    btnSearch->setEnabled(true);
    FState = TCheckIPsState::Idle;
    ShowCounts(true);
}

// Once the run is recorded too: the watch compares with it and records into the same history.
// The suggestion is one more row of the run's page, below its answer.
void TfrmCheckIPs::Finished() {
    const bool pageStartShown = crt->PageStartShown();
    FSearchFinished = true;
    ShowSuggestion();
    StartWatch();
    if (pageStartShown)
        crt->ShowPageStart();
}

void TfrmCheckIPs::HistoryRecalled() {
    const THistoryRecall& recall = *FSession->Recall();
    const std::size_t block = FOpenTile.value_or(0);
    if (!OverviewShown() && block < recall.Blocks.size())
        FNotes = recall.Blocks[block].Notes;
    if (!recall.Aside.empty())
        crt->WriteLnColor(clYellow, tr("검색 기록 파일을 읽을 수 없어 따로 보관했습니다: %1")
                                        .arg(QString::fromStdString(recall.Aside)));
    grd->InvalidateGrid();
}

void TfrmCheckIPs::Failure(const TError& error) {
    // The end of the probe run clears the console: what comes before it is written after.
    if (FState == TCheckIPsState::Probing) {
        FPendingFailures.push_back(error);
        return;
    }
    crt->WriteLnColor(clRed, tr("검색 기록 오류: %1").arg(QString::fromStdString(error.Reason)));
}

void TfrmCheckIPs::grdDrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                               TGridDrawState) {
    const int hostNo = TResultCells::HostAt(col, row);
    PaintResultCell(canvas, rect, FCells.Text(hostNo), MarksOf(hostNo));
    if (Tracing())
        TracePaint(hostNo);
}

// The first paint of the grid, and of each cell's result and name in a search.
void TfrmCheckIPs::TracePaint(int hostNo) {
    if (!std::exchange(FGridTraced, true))
        Trace("grid-painted");
    if (hostNo < 1 || hostNo > HostCount)
        return;
    const TCellView cell = ReadCell(FCells.Text(hostNo));
    const std::string number = std::to_string(hostNo);
    if (cell.State != TCellState::Empty && !FTracedCells.test(hostNo)) {
        FTracedCells.set(hostNo);
        Trace("cell", number);
    }
    if (cell.HasName && !FTracedNames.test(hostNo)) {
        FTracedNames.set(hostNo);
        const THostOutcome* host = HostOf(hostNo);
        const auto source = host ? host->Source : std::nullopt;
        Trace("name", number + " " + NameSourceText(source.value_or(TNameSource::Address)));
    }
}

void TfrmCheckIPs::grdClick() {
    const int hostNo = TResultCells::HostAt(grd->Col(), grd->Row());
    ReportCell(*crt, FSearched ? FBlock.PrefixText() : std::string(), hostNo, FCells.Text(hostNo),
               DhcpStateOf(hostNo).State);
    if (hostNo > HostCount || FCells.Text(hostNo).empty())
        return;
    std::vector<TNoteLine> lines = NoteLinesOf(hostNo);
    const bool inUse = ReadCell(FCells.Text(hostNo)).State == TCellState::InUse;
    if (auto line = DhcpNoteLine(DhcpStateOf(hostNo), inUse))
        lines.push_back(*line);
    WriteCellNotes(*crt, lines);
}

void TfrmCheckIPs::ClearGrid() {
    FCells.Clear();
    FTracedCells.reset();
    FTracedNames.reset();
    grd->InvalidateGrid();
}

void TfrmCheckIPs::InvalidateHost(int hostNo) {
    grd->InvalidateCell(TResultCells::ColOf(hostNo), TResultCells::RowOf(hostNo));
}

void TfrmCheckIPs::pnlTarnwickMouseEnter() {
    SetLinkColor(clBlack);
}

// While it has the keyboard focus the link stays black.
void TfrmCheckIPs::pnlTarnwickMouseLeave() {
    SetLinkColor(pnlTarnwick->hasFocus() ? clBlack : clGray);
}

void TfrmCheckIPs::SetLinkColor(TColor color) {
    TFontSpec font = pnlTarnwick->Font();
    font.Color = color;
    pnlTarnwick->SetFont(font);
}

// An opener that starts and then fails (xdg-open without a browser) is said as one that is
// not there; it may answer after the window has gone.
void TfrmCheckIPs::pnlTarnwickClick() {
    if (!FSystem.OpenHomePage)
        return;
    const auto cannotOpen = [crt = QPointer<TqbCrtPanel>(crt),
                             address = QString::fromStdString(FSystem.HomePageAddress)] {
        if (crt)
            crt->WriteLnColor(clRed, tr("도움말 페이지를 열 수 없습니다: %1").arg(address));
    };
    if (!FSystem.OpenHomePage(cannotOpen))
        cannotOpen();
}

void TfrmCheckIPs::qbGradiButton1Click() {
    close();
}

void TfrmCheckIPs::closeEvent(QCloseEvent* event) {
    if (FState != TCheckIPsState::Closed)
        frmQbNoCaptionClose();
    event->accept();
}

// The workers are neither told nor waited for: what they still send is lost with the message
// window, and the process ends with them.
void TfrmCheckIPs::frmQbNoCaptionClose() {
    DeallocateHWnd(FMsgWnd);
    FMsgWnd = 0;
    StopWatch();
    StopDhcpServers();
    FSession.reset(); // stops the name pass; what the probes still post is dropped
    FState = TCheckIPsState::Closed;
}

TCellMarks TfrmCheckIPs::MarksOf(int hostNo) const {
    const TWatchNotes* heard = WatchNotesOf(hostNo);
    const bool heardConflict = heard && heard->Conflict;
    const bool found = hostNo >= 1 && hostNo <= HostCount && FFound.test(hostNo);
    const TDhcpState dhcp = DhcpStateOf(hostNo).State;
    const bool suggested = FSuggested && FSuggested->Address == FBlock.Base + std::uint32_t(hostNo);
    const auto notes = NotesOf(hostNo);
    if (!notes)
        return {.Conflict = heardConflict, .Found = found, .Dhcp = dhcp, .Suggested = suggested};
    return {.RecentlyUsed = UsedRecently(*notes, HistoryNow(), FSystem.RecentDays),
            .Conflict = !notes->ConflictMacs.empty() || heardConflict,
            .MacChanged = notes->InUse && notes->Change.MacChanged,
            .NameIsMac = heard->Appeared.has_value(),
            .Found = found,
            .Dhcp = dhcp,
            .Suggested = suggested};
}

QString TfrmCheckIPs::CellName(int hostNo) const {
    // The grid's last cell holds no host: the table still has it, so it has as many cells as
    // rows times columns.
    if (hostNo == HostCount + 1)
        return tr("%1, 브로드캐스트")
            .arg(FSearched ? QString::fromStdString(FBlock.HostText(hostNo))
                           : QString::number(hostNo));
    if (hostNo < 1 || hostNo > HostCount)
        return {};
    return CellAccessibleName(FSearched ? FBlock.HostText(hostNo) : std::to_string(hostNo),
                              FCells.Text(hostNo), DhcpStateOf(hostNo).State);
}

// The whole name and its source, what is known of the host, and when it was last seen.
QString TfrmCheckIPs::CellHint(int hostNo) const {
    if (hostNo < 1 || hostNo > HostCount || FCells.Text(hostNo).empty())
        return {};
    const std::string address = FBlock.HostText(hostNo);
    const TCellView cell = ReadCell(FCells.Text(hostNo));
    const TWatchNotes* heard = WatchNotesOf(hostNo);
    std::vector<TNoteLine> lines;
    if (cell.HasName && cell.Name != address && !heard->Appeared) {
        const THostOutcome* host = HostOf(hostNo);
        const auto source = host ? host->Source : std::nullopt;
        if (auto line = NameNoteLine(NetworkText(cell.Name), source))
            lines.push_back(*line);
    }
    const auto notes = NoteLinesOf(hostNo);
    lines.insert(lines.end(), notes.begin(), notes.end());
    if (auto line = DhcpNoteLine(DhcpStateOf(hostNo), cell.State == TCellState::InUse))
        lines.push_back(*line);
    if (const auto known = NotesOf(hostNo); known && known->InUse && known->LastSeen)
        lines.push_back(LastSeenNoteLine(*known->LastSeen));
    return lines.empty() ? QString() : CellNoteHint(QString::fromStdString(address), lines);
}
