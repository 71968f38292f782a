// The window's keyboard ways and what they reach: searching, copying, the cell menu, finding,
// the next free cell, saving a search and the check of one address.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiBtn.h"
#include "main_window/AddressCheckRun.h"
#include "main_window/NetworkText.h"
#include "platform/base/MacAddress.h"
#include "platform/ui/StatusText.h"
#include "platform/ui/StringGrid.h"
#include "scan/ScanMessages.h"
#include "scan/ScanReport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

namespace {

// The report's format by the file's extension: JSON for ".json", CSV otherwise.
TReportFormat FormatOfFile(const QString& path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? TReportFormat::Json
                                                                      : TReportFormat::Csv;
}

QString AskSaveFile(const QString& suggested) {
    return QFileDialog::getSaveFileName(nullptr, TfrmCheckIPs::tr("검색 결과 저장"), suggested,
                                        TfrmCheckIPs::tr("CSV (*.csv);;JSON (*.json)"));
}

} // namespace

void TfrmCheckIPs::CreateKeys() {
    if (!FSystem.CheckAddress)
        FSystem.CheckAddress = CheckAddressNow;
    if (!FSystem.ChooseSaveFile)
        FSystem.ChooseSaveFile = AskSaveFile;
    const auto key = [](const QKeySequence& keys, QWidget* on, Qt::ShortcutContext context,
                        std::function<void()> run) {
        auto* shortcut = new QShortcut(keys, on);
        shortcut->setContext(context);
        QObject::connect(shortcut, &QShortcut::activated, on, std::move(run));
    };
    key(Qt::Key_F5, this, Qt::WindowShortcut, [this] { btnSearchClick(); });
    connect(edtIP, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    // Enter presses a focused button, as Space does.
    btnSearch->setAutoDefault(true);
    qbGradiButton1->setAutoDefault(true);
    key(QKeySequence::Copy, grd, Qt::WidgetShortcut,
        [this] { CopyText(CellAddress(TResultCells::HostAt(grd->Col(), grd->Row()))); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        key(keys, grd, Qt::WidgetShortcut, [this] { ShowCellMenu({}, true); });
    key(Qt::CTRL | Qt::Key_N, grd, Qt::WidgetShortcut, [this] { NextFreeCell(); });
    key(QKeySequence::Find, this, Qt::WindowShortcut, [this] { ShowFind(); });
    key(QKeySequence::Save, this, Qt::WindowShortcut, [this] { SaveSearch(); });
    key(Qt::Key_Escape, edtFind, Qt::WidgetShortcut, [this] { HideFind(); });
    connect(edtFind, &QLineEdit::textChanged, this, [this] { FindChanged(); });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    grd->installEventFilter(this);
}

// The keys that open the menu are the shortcuts above; the desktop's own menu request for the
// Menu key, which some platforms add, is dropped so that the menu opens once.
bool TfrmCheckIPs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdBlocks && OverviewEvent(event))
        return true;
    if (watched == grd && event->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Mouse)
            ShowCellMenu(menu->pos(), false);
        return true;
    }
    return TfrmQbGrayDialog::eventFilter(watched, event);
}

// By the pointer the cell under it becomes the current one; by the keyboard the menu opens on
// the current cell.
void TfrmCheckIPs::ShowCellMenu(const QPoint& at, bool byKeyboard) {
    int col = grd->Col();
    int row = grd->Row();
    if (!byKeyboard && grd->MouseToCell(at.x(), at.y(), col, row) &&
        (col != grd->Col() || row != grd->Row())) {
        grd->SetCurrent(col, row);
        grdClick();
    }
    const int hostNo = TResultCells::HostAt(col, row);
    const TRect cell = grd->CellRect(col, row);
    QMenu menu(this);
    menu.setAccessibleName(tr("칸 메뉴"));
    const auto copy = [&](const QString& caption, const QString& text) {
        QAction* action = menu.addAction(caption, [this, text] { CopyText(text); });
        action->setEnabled(!text.isEmpty());
    };
    copy(tr("IP 주소 복사(&A)"), CellAddress(hostNo));
    copy(tr("MAC 주소 복사(&M)"), CellMac(hostNo));
    copy(tr("이름 복사(&N)"), CellHostName(hostNo));
    menu.addSeparator();
    QAction* check = menu.addAction(tr("사용 전 확인(&C)"), [this, hostNo] { CheckHost(hostNo); });
    check->setEnabled(!CellAddress(hostNo).isEmpty() && hostNo <= HostCount);
    menu.exec(grd->mapToGlobal(
        byKeyboard ? QPoint(cell.Left + cell.Width() / 2, cell.Top + cell.Height() / 2) : at));
}

void TfrmCheckIPs::CopyText(const QString& text) {
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString TfrmCheckIPs::CellAddress(int hostNo) const {
    if (!FSearched || hostNo < 1 || hostNo > HostCount)
        return {};
    return QString::fromStdString(FBlock.HostText(hostNo));
}

// The MAC heard last: listening's, then the history's notes of the search, then the probe's.
QString TfrmCheckIPs::CellMac(int hostNo) const {
    if (hostNo < 1 || hostNo > HostCount || FCells.Text(hostNo).empty())
        return {};
    std::optional<TMacAddress> mac;
    if (const TWatchNotes* heard = WatchNotesOf(hostNo))
        mac = heard->Change     ? heard->Change->Mac
              : heard->Appeared ? std::optional(heard->Appeared->Mac)
                                : std::nullopt;
    if (!mac && FNotes)
        mac = (*FNotes)[hostNo - 1].Mac;
    if (const THostOutcome* host = HostOf(hostNo); !mac && host)
        mac = host->Probe.Mac;
    return mac && *mac != TMacAddress{} ? QString::fromStdString(MacText(*mac)) : QString();
}

QString TfrmCheckIPs::CellHostName(int hostNo) const {
    if (hostNo < 1 || hostNo > HostCount)
        return {};
    const TCellView cell = ReadCell(FCells.Text(hostNo));
    return cell.HasName ? NetworkText(cell.Name) : QString();
}

std::optional<std::string> TfrmCheckIPs::CellVendor(int hostNo) const {
    if (hostNo < 1 || hostNo > HostCount)
        return std::nullopt;
    if (const TWatchNotes* heard = WatchNotesOf(hostNo); heard && heard->Appeared)
        if (heard->Appeared->Vendor)
            return heard->Appeared->Vendor;
    return FNotes ? (*FNotes)[hostNo - 1].Vendor : std::nullopt;
}

void TfrmCheckIPs::ShowFind() {
    edtFind->show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
    FindChanged();
}

void TfrmCheckIPs::HideFind() {
    edtFind->hide();
    FFound.reset();
    grd->InvalidateGrid();
    grd->setFocus(Qt::OtherFocusReason);
}

// A cell matches when its address, name, MAC or vendor holds the text, whatever its case.
void TfrmCheckIPs::FindChanged() {
    const QString fragment = edtFind->text().trimmed();
    FFound.reset();
    for (int hostNo = 1; hostNo <= HostCount && !fragment.isEmpty(); ++hostNo) {
        const auto vendor = CellVendor(hostNo);
        for (const QString& text : {CellAddress(hostNo), CellHostName(hostNo), CellMac(hostNo),
                                    vendor ? VendorText(*vendor) : QString()})
            if (text.contains(fragment, Qt::CaseInsensitive))
                FFound.set(hostNo);
    }
    grd->InvalidateGrid();
}

// The next cell after the current one that matches, from the first again after the last; the
// console reports it as a click does.
void TfrmCheckIPs::GoToNextHost(const std::function<bool(int hostNo)>& matches) {
    const int current = TResultCells::HostAt(grd->Col(), grd->Row());
    for (int step = 1; step <= HostCount; ++step) {
        const int hostNo = (current - 1 + step) % HostCount + 1;
        if (matches(hostNo)) {
            grd->SetCurrent(TResultCells::ColOf(hostNo), TResultCells::RowOf(hostNo));
            grdClick();
            return;
        }
    }
}

// The focus stays in the box, so Enter goes on.
void TfrmCheckIPs::FindNext() {
    GoToNextHost([this](int hostNo) { return FFound.test(hostNo); });
}

void TfrmCheckIPs::NextFreeCell() {
    GoToNextHost(
        [this](int hostNo) { return ReadCell(FCells.Text(hostNo)).State == TCellState::Free; });
}

void TfrmCheckIPs::SaveSearch() {
    if (!FSession || !FSession->ProbeRunOver()) {
        crt->WriteLnColor(clRed, tr("저장할 검색 결과가 없습니다."));
        return;
    }
    const QString suggested =
        QDir::home().filePath(QStringLiteral("lumvex-%1.csv")
                                  .arg(QString::fromStdString(FBlock.PrefixText()).chopped(1)));
    const QString path = FSystem.ChooseSaveFile(suggested);
    if (path.isEmpty())
        return;
    const TReportFormat format = FormatOfFile(path);
    const std::string text =
        FormatReport(SessionReport(*FSession, true, format == TReportFormat::Json,
                                   [this](std::uint32_t address) {
                                       return DhcpStateOf(int(address - FBlock.Base));
                                   }),
                     format);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        crt->WriteLnColor(
            clRed, tr("검색 결과를 저장하지 못했습니다: %1 (%2)").arg(path, file.errorString()));
        return;
    }
    crt->WriteLnColor(clSilver, tr("검색 결과를 저장했습니다: %1").arg(path));
}

void TfrmCheckIPs::CheckHost(int hostNo) {
    const QString address = CellAddress(hostNo);
    if (address.isEmpty())
        return;
    const std::uint32_t value = FBlock.Base + std::uint32_t(hostNo);
    if (!StartAddressCheck(FLookups, FSystem.CheckAddress, value, FMsgWnd)) {
        crt->WriteLnColor(
            clRed, tr("%1 을(를) 확인할 수 없습니다: 작업을 시작하지 못했습니다.").arg(address));
        return;
    }
    crt->WriteLnColor(
        clSilver, tr("%1 을(를) 사용하기 전에 확인합니다. 잠시만 기다려 주십시오.").arg(address));
}

void TfrmCheckIPs::CheckAnswered(std::uint32_t address, const TProbeResult& result) {
    const QString dotted = QString::fromStdString(DottedHostOrder(address));
    if (result.Outcome == TProbeOutcome::Failed) {
        crt->WriteLnColor(clRed, tr("%1 을(를) 확인할 수 없습니다: %2")
                                     .arg(dotted, QString::fromStdString(result.Error)));
        return;
    }
    if (result.Outcome == TProbeOutcome::NotAnswered) {
        crt->WriteLnColor(
            clLime, tr("%1 : 아무 장치도 응답하지 않았습니다. 사용할 수 있습니다.").arg(dotted));
        return;
    }
    QStringList macs;
    std::vector<TMacAddress> answered;
    if (result.Mac)
        answered.push_back(*result.Mac);
    answered.insert(answered.end(), result.OtherMacs.begin(), result.OtherMacs.end());
    for (const TMacAddress& mac : answered)
        macs << QString::fromStdString(MacText(mac));
    if (answered.size() > 1)
        crt->WriteLnColor(clRed, tr("%1 : IP 충돌, MAC 이 %2 개 응답했습니다: %3")
                                     .arg(dotted)
                                     .arg(answered.size())
                                     .arg(macs.join(", ")));
    else
        crt->WriteLnColor(clYellow, tr("%1 : 사용 중입니다. (MAC: %2)")
                                        .arg(dotted, macs.isEmpty() ? tr("알 수 없음") : macs[0]));
}

// Counted from the cells, so a device that appears while listening counts at once.
void TfrmCheckIPs::ShowCounts(bool announce) {
    int inUse = 0;
    int free = 0;
    int held = 0; // free on the wire, a DHCP server's
    for (int hostNo = 1; !Wide() && hostNo <= HostCount; ++hostNo) {
        const TCellState state = ReadCell(FCells.Text(hostNo)).State;
        const bool dhcp = DhcpStateOf(hostNo).State != TDhcpState::None;
        inUse += state == TCellState::InUse ? 1 : 0;
        free += state == TCellState::Free && !dhcp ? 1 : 0;
        held += state == TCellState::Free && dhcp ? 1 : 0;
    }
    // A wide search counts the whole network.
    for (std::size_t tile = 0; Wide() && tile < FTiles.Count(); ++tile) {
        inUse += FTiles.Tile(tile).InUse;
        free += FTiles.Tile(tile).Free;
    }
    QString counts = tr("사용 중 %1 · 사용 가능 %2").arg(inUse).arg(free);
    QString spoken =
        tr("IP 검색을 마쳤습니다. 사용 중 %1 개, 사용 가능 %2 개.").arg(inUse).arg(free);
    if (held > 0) {
        counts += tr(" · DHCP %1").arg(held);
        spoken += tr(" 응답은 없지만 DHCP 서버의 IP %1 개.").arg(held);
    }
    if (!announce) {
        lblCounts->SetStatus(counts);
        return;
    }
    lblCounts->SetStatus(counts, spoken);
    lblCounts->Announce();
}
