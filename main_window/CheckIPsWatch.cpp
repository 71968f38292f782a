// The window listening to its network between searches.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "platform/base/MacAddress.h"
#include "platform/ui/StringGrid.h"

#include <QCoreApplication>

void TfrmCheckIPs::StartWatch() {
    if (!FSystem.Watch || !FSession || FSession->Target().PrefixLength() != 24)
        return;
    TWatchOptions options;
    options.Listen.Interface = FSession->InterfaceName();
    options.Listen.Source = PermittedWatchSource();
    options.ListenDhcp = FSystem.ListenDhcp;
    options.HistoryPath = FSystem.NetworkKey ? FSystem.HistoryPath : std::string();
    options.Networks = WatchNetworksOf(*FSession);
    options.StartFailure = FSystem.StartFailure;
    FWatch = std::make_unique<TWatchSession>(FSession->Target(), std::move(options), *this);
    if (const auto started = FWatch->Start(WatchHostsOf(*FSession)); !started) {
        FWatch.reset();
        crt->WriteLnColor(clRed, QCoreApplication::translate("TfrmCheckIPs",
                                                             "다음 검색까지 네트워크를 들을 수 "
                                                             "없습니다: %1")
                                     .arg(QString::fromStdString(started.Reason())));
        return;
    }
    crt->WriteLnColor(clSilver, QCoreApplication::translate(
                                    "TfrmCheckIPs", "다음 검색까지 네트워크를 듣기만 합니다. "
                                                    "아무것도 보내지 않습니다."));
    // The kernel tells only what this machine's own traffic resolves.
    if (FWatch->Source() == TWatchSource::Neighbours)
        crt->WriteLn(QCoreApplication::translate(
            "TfrmCheckIPs", "권한 없이 들으므로 이 컴퓨터와 주고받는 장치만 보입니다."));
}

// Never waits: the listener ends on its own.
void TfrmCheckIPs::StopWatch() {
    FWatch.reset();
    // Otherwise NoteLinesOf would go on adding what the ended session heard.
    FWatchNotes = {};
}

void TfrmCheckIPs::WatchEvent(const TWatchEvent& event) {
    if ((event.Address & 0xFFFFFF00u) != FBlock.Base)
        return;
    const int hostNo = static_cast<int>(event.Address & 0xFF);
    NoteWatchEvent(FWatchNotes[hostNo - 1], event);
    if (event.Kind == TWatchEventKind::New) {
        // In use now, shown with the MAC that was heard, as a name would be.
        FCells.SetProbeResult(hostNo, 1);
        FCells.AppendName(hostNo, MacText(event.Mac));
        ShowCounts(false);
    }
    InvalidateHost(hostNo);
    const TNoteLine line = WatchEventLine(event);
    crt->WriteLnColor(line.Color, line.Text);
    if (FSystem.Notify)
        if (const auto notice = WatchDesktopNotice(event))
            FSystem.Notify(notice->first, notice->second);
}

void TfrmCheckIPs::WatchNotice(const TWatchNotice& notice) {
    const TNoteLine line = WatchNoticeLine(notice);
    crt->WriteLnColor(line.Color, line.Text);
}

const TWatchNotes* TfrmCheckIPs::WatchNotesOf(int hostNo) const {
    if (hostNo < 1 || hostNo > HostCount)
        return nullptr;
    // Host numbers start at 1, entries at 0: host 37 is entry 36.
    return &FWatchNotes[hostNo - 1];
}

std::optional<THostNotes> TfrmCheckIPs::NotesOf(int hostNo) const {
    const TWatchNotes* heard = WatchNotesOf(hostNo);
    if (!heard)
        return std::nullopt;
    if (!FNotes && !heard->Appeared && !heard->Change)
        return std::nullopt;
    return HeardNotes(FNotes ? (*FNotes)[hostNo - 1] : THostNotes{}, *heard);
}

std::vector<TNoteLine> TfrmCheckIPs::NoteLinesOf(int hostNo) const {
    std::vector<TNoteLine> lines;
    if (const auto notes = NotesOf(hostNo))
        lines = CellNoteLines(*notes);
    if (FSession && hostNo >= 1 && static_cast<std::size_t>(hostNo) <= FSession->Hosts().size())
        if (const THostOutcome& host = FSession->Hosts()[hostNo - 1]; host.InUse())
            if (auto line = KindNoteLine(KindOf({host.Probe.Mac, host.Facts, {}})))
                lines.push_back(*line);
    if (const TWatchNotes* heard = WatchNotesOf(hostNo)) {
        auto more = WatchNoteLines(*heard);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}
