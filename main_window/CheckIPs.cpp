#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiBtn.h"
#include "controls/panels/qbFlat.h"
#include "main_window/CellHintFilter.h"
#include "main_window/CellNotes.h"
#include "main_window/CellReport.h"
#include "main_window/HistoryThread.h"
#include "main_window/ResultCellPaint.h"
#include "platform/net/LocalAddress.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/Timer.h"
#include "platform/ui/StringGrid.h"
#include "scan/CheckIPs.h"
#include "scan/FindHostNameThread.h"
#include "scan/func.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace {
// No host answered for these; only the system's ARP cache still held them (it could not be
// emptied without privilege).
QString CacheOnlyLine(const std::vector<TCacheAnswer>& hosts) {
    QStringList items;
    for (const TCacheAnswer& host : hosts)
        items << QString("%1%2 (%3초 전 확인)")
                     .arg(QString::fromStdString(ScanPrefix))
                     .arg(host.HostNo)
                     .arg(host.Age.count() / 1000.0, 0, 'f', 1);
    return "응답 없이 ARP 캐시로만 사용 중으로 본 IP : " + items.join(", ");
}
} // namespace

TCheckIPsSystem DefaultCheckIPsSystem() {
    return {.LocalAddress = LocalIPv4Address,
            .ArpFlushCommand = ArpCacheFlushCommand,
            .HistoryPath = DefaultHistoryPath(),
            .NetworkKey = CurrentNetworkKey};
}

TfrmCheckIPs::TfrmCheckIPs(TCheckIPsSystem system) : FSystem(std::move(system)) {
    CreateComponents();
    new TCellHintFilter(
        grd, [this](int col, int row) { return CellHint(TResultCells::HostAt(col, row)); });
    frmQbNoCaptionCreate();
}

TfrmCheckIPs::~TfrmCheckIPs() {
    if (FState != TCheckIPsState::Closed)
        frmQbNoCaptionClose();
}

void TfrmCheckIPs::frmQbNoCaptionCreate() {
    const auto local = FSystem.LocalAddress ? FSystem.LocalAddress() : std::nullopt;
    edtIP->setText(local ? QString::fromStdString(*local) : QString());
    crt->SetFont(TFontSpec::Of("굴림체", 9));
    FFindThread = {};
    FMsgWnd = AllocateHWnd([this](TMessage& message) { MsgWndProc(message); });
    // Written once the console has its font.
    if (!local)
        crt->WriteLnColor(clSilver,
                          "로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오.");
}

void TfrmCheckIPs::btnSearchClick() {
    if (FState != TCheckIPsState::Idle)
        return;
    const std::string address = Trim(edtIP->text().toStdString());
    if (CheckIPFormat(address) != 0) {
        crt->Clear();
        crt->WriteLnColor(clRed, "로컬 IP 가 옳바르지 않습니다.");
        crt->DrawRule(clYellow);
        crt->WriteLnColor(clSilver, "로컬 IP 주소를 다시 입력하여 주십시오.");
        edtIP->setFocus();
        return;
    }
    DeriveScanPrefix(address);
    const QString prefix = QString::fromStdString(ScanPrefix);
    crt->Clear();
    crt->WriteLnColor(clWhite, "IP 검색을 시작합니다. : " + prefix + "1 ~ " + prefix + "254");
    crt->DrawRule(clGreen);
    crt->WriteLnColor(clSilver,
                      "IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다.");
    crt->WriteLn("잠시만 기다려 주십시오.");
    StartProcess(FSystem.ArpFlushCommand, 0);
    FNotes.reset();
    ++FScanSerial;
    FRecalled = FRecordPending = FRunComplete = false;
    FNameSources = {};
    ClearGrid();
    btnSearch->setEnabled(false);
    tmrGrid->SetEnabled(true);
    FState = TCheckIPsState::Probing;
    const TRunStart start = StartCheckIPRun(FMsgWnd);
    FSeesConflicts = !start.Service || start.Service->Method() == TProbeMethod::Fast;
    if (!start.Started) {
        tmrGrid->SetEnabled(false);
        btnSearch->setEnabled(true);
        FState = TCheckIPsState::Idle;
        if (start.NotConnected)
            crt->WriteLnColor(clRed, "이 네트워크는 이 컴퓨터에 직접 연결되어 있지 않아 "
                                     "아무 IP 도 확인하지 않았습니다.");
        else
            crt->WriteLnColor(clRed, "이 시스템에서는 IP 검색을 할 수 없습니다. (" +
                                         QString::fromStdString(start.Error) + ")");
    }
}

void TfrmCheckIPs::tmrGridTimer() {
    // Only the running probe run is polled, so the name pass starts once per scan.
    if (FState != TCheckIPsState::Probing || !IsCheckIPRunComplete())
        return;
    tmrGrid->SetEnabled(false);
    crt->Clear();
    crt->WriteLnColor(clLime, "모든 IP 에 대한 사용 여부를 확인했습니다.");
    crt->DrawRule(clSilver);
    crt->WriteLnColor(clSilver, "사용하고 있는 IP 의 호스트 이름을 검색하겠습니다.");
    crt->WriteLn("호스트 이름 검색은 다소 시간이 걸립니다.");
    const int unprobed = CountUnprobedHosts();
    if (unprobed > 0) {
        crt->WriteLnColor(clRed, QString("확인하지 못한 IP 가 %1 개 있습니다.").arg(unprobed));
        if (const std::string reason = UnprobedReason(); !reason.empty())
            crt->WriteLnColor(clRed, "원인: " + QString::fromStdString(reason));
    }
    if (const auto cached = CacheOnlyHosts(); !cached.empty())
        crt->WriteLnColor(clYellow, CacheOnlyLine(cached));
    // The kernel's neighbour table keeps one MAC per address: a second one never shows.
    if (!FSeesConflicts)
        crt->WriteLnColor(clSilver, "권한 없이 검색하여 IP 충돌은 확인할 수 없습니다.");
    FRunComplete = unprobed == 0;
    // Every flag is set: the results are final and no worker writes them any more.
    std::copy(std::begin(HostResults), std::end(HostResults), FRunResults.begin());
    FRunTime = HistoryNow();
    StartHistoryRecall();
    FState = TCheckIPsState::Naming;
    FFindThread = StartFindHostPass(FMsgWnd, FCells);
}

void TfrmCheckIPs::MsgWndProc(TMessage& message) {
    const bool isHost = message.WParam >= 1 && message.WParam <= HostCount;
    const int hostNo = static_cast<int>(message.WParam);
    switch (message.Msg) {
    case WM_CHECKIP_RESULT:
        if (isHost) {
            FCells.SetProbeResult(hostNo, message.LParam);
            InvalidateHost(hostNo);
        }
        break;
    case WM_COPYDATA:
        // Other numbers are not names (a later instance's notice carries 0).
        if (isHost && message.LParam) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
            FCells.AppendName(hostNo, {static_cast<const char*>(data->lpData), data->cbData});
            FNameSources[hostNo - 1] = static_cast<TNameSource>(data->dwData);
            InvalidateHost(hostNo);
            message.Result = 1;
        }
        break;
    case WM_FINDHOST_END:
        btnSearch->setEnabled(true);
        FFindThread = {};
        FState = TCheckIPsState::Idle;
        // Recorded after its recall, so the recall never sees this run as a previous one.
        FRecordPending = FRunComplete;
        if (FRecalled)
            StartHistoryRecord();
        break;
    case WM_HISTORY_RECALL:
        TakeHistoryRecall(message);
        break;
    }
}

void TfrmCheckIPs::grdDrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                               TGridDrawState) {
    const int hostNo = TResultCells::HostAt(col, row);
    PaintResultCell(canvas, rect, FCells.Text(hostNo), MarksOf(hostNo));
}

void TfrmCheckIPs::grdClick() {
    const int hostNo = TResultCells::HostAt(grd->Col(), grd->Row());
    ReportCell(*crt, ScanPrefix, hostNo, FCells.Text(hostNo));
    if (FNotes && hostNo <= HostCount && !FCells.Text(hostNo).empty())
        WriteCellNotes(*crt, CellNoteLines((*FNotes)[hostNo - 1]));
}

void TfrmCheckIPs::ClearGrid() {
    FCells.Clear();
    grd->InvalidateGrid();
}

void TfrmCheckIPs::InvalidateHost(int hostNo) {
    grd->InvalidateCell(TResultCells::ColOf(hostNo), TResultCells::RowOf(hostNo));
}

void TfrmCheckIPs::pnlTarnwickMouseEnter() {
    TFontSpec font = pnlTarnwick->Font();
    font.Color = clBlack;
    pnlTarnwick->SetFont(font);
}

void TfrmCheckIPs::pnlTarnwickMouseLeave() {
    TFontSpec font = pnlTarnwick->Font();
    font.Color = clGray;
    pnlTarnwick->SetFont(font);
}

void TfrmCheckIPs::pnlTarnwickClick() {
    if (FSystem.OpenHomePage)
        FSystem.OpenHomePage();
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
    if (FFindThread)
        FFindThread.Terminate();
    tmrGrid->SetEnabled(false);
    FState = TCheckIPsState::Closed;
}

TCellMarks TfrmCheckIPs::MarksOf(int hostNo) const {
    if (!FNotes || hostNo < 1 || hostNo > HostCount)
        return {};
    const THostNotes& notes = (*FNotes)[hostNo - 1];
    return {.RecentlyUsed = UsedRecently(notes, HistoryNow(), FSystem.RecentDays),
            .Conflict = !notes.ConflictMacs.empty()};
}

QString TfrmCheckIPs::CellHint(int hostNo) const {
    if (!FNotes || hostNo < 1 || hostNo > HostCount || FCells.Text(hostNo).empty())
        return {};
    const auto lines = CellNoteLines((*FNotes)[hostNo - 1]);
    return lines.empty()
               ? QString()
               : CellNoteHint(QString::fromStdString(ScanPrefix) + QString::number(hostNo), lines);
}

void TfrmCheckIPs::StartHistoryRecall() {
    if (FSystem.HistoryPath.empty() || !FSystem.NetworkKey)
        return;
    auto* worker = new THistoryThread;
    worker->Mode = THistoryThread::TMode::Recall;
    worker->FWnd = FMsgWnd;
    worker->FSerial = FScanSerial;
    worker->FPath = FSystem.HistoryPath;
    worker->FPrefix = ScanPrefix;
    worker->FResults = FRunResults;
    worker->FRun = MakeRunRecord({}, FRunTime, FCells, FRunResults, FNameSources);
    worker->FNetworkKey = FSystem.NetworkKey;
    worker->FreeOnTerminate = true;
    if (!worker->Resume())
        delete worker;
}

void TfrmCheckIPs::TakeHistoryRecall(const TMessage& message) {
    if (message.WParam != FScanSerial || !message.LParam)
        return;
    const auto& recall = *reinterpret_cast<const THistoryRecall*>(message.LParam);
    FNotes = recall.Notes;
    FNetwork = recall.Network;
    FRecalled = true;
    if (!recall.Aside.empty())
        crt->WriteLnColor(clYellow, "검색 기록 파일을 읽을 수 없어 따로 보관했습니다: " +
                                        QString::fromStdString(recall.Aside));
    grd->InvalidateGrid();
    if (FState == TCheckIPsState::Idle)
        StartHistoryRecord();
}

void TfrmCheckIPs::StartHistoryRecord() {
    if (!FRecordPending)
        return;
    FRecordPending = false;
    auto* worker = new THistoryThread;
    worker->Mode = THistoryThread::TMode::Record;
    worker->FPath = FSystem.HistoryPath;
    worker->FRun = MakeRunRecord(FNetwork, FRunTime, FCells, FRunResults, FNameSources);
    worker->FreeOnTerminate = true;
    if (!worker->Resume())
        delete worker;
}
