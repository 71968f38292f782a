// What the DHCP servers know, beside the wire: read at every search, shown in the cells, the
// click report and the tooltip, and the address suggested for static use once a search ends.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "main_window/CellNotes.h"
#include "main_window/DhcpRead.h"
#include "platform/ui/StringGrid.h"
#include "scan/AddressFormat.h"

#include <ctime>
#include <utility>

namespace {
bool NoSource(const TDhcpSourcePaths& paths) {
    return paths.LeaseFiles.empty() && paths.ConfigFiles.empty() && paths.KeaSockets.empty();
}
} // namespace

void TfrmCheckIPs::StartDhcp() {
    ++FDhcpSearch;
    FDhcpRead = false;
    FDhcpKnown = false;
    FDhcpStates.fill({});
    FDhcpWarnings.clear();
    FSearchFinished = false;
    FSuggestionShown = false;
    FSuggested.reset();
    if (NoSource(FSystem.Dhcp) && NoSource(FSystem.DhcpDefaults)) {
        // A system without a single place to look (a test's) neither reads nor suggests.
        FSuggestionShown = true;
        FDhcpRead = true;
        return;
    }
    if (!StartDhcpRead(FLookups, FSystem.Dhcp, FSystem.DhcpDefaults, FDhcpSearch, FMsgWnd)) {
        FDhcpRead = true;
        FDhcpWarnings.push_back(tr("DHCP 서버의 정보를 읽지 못했습니다.").toStdString());
    }
}

// The states are worked out for the block of the search the reading was made for.
void TfrmCheckIPs::DhcpRead(TDhcpAnswer answer) {
    if (answer.Search != FDhcpSearch)
        return;
    const TDhcpReading& reading = answer.Reading;
    FDhcpKnown = !reading.Knowledge.Empty();
    const TDhcpTime now = std::time(nullptr);
    for (int hostNo = 1; hostNo <= HostCount; ++hostNo)
        FDhcpStates[hostNo - 1] =
            reading.Knowledge.StateOf(FBlock.Base + std::uint32_t(hostNo), now);
    FDhcpWarnings.insert(FDhcpWarnings.end(), reading.Warnings.begin(), reading.Warnings.end());
    FDhcpRead = true;
    grd->InvalidateGrid();
    // Lines that come after the run's answer keep its page where it was shown.
    const bool pageStartShown = FState != TCheckIPsState::Probing && crt->PageStartShown();
    WriteDhcpWarnings();
    ShowSuggestion();
    if (pageStartShown)
        crt->ShowPageStart();
}

// The end of the probe run clears the console: what comes before it is written after.
void TfrmCheckIPs::WriteDhcpWarnings() {
    if (FState == TCheckIPsState::Probing)
        return;
    for (const std::string& warning : std::exchange(FDhcpWarnings, {}))
        crt->WriteLnColor(clYellow, tr("DHCP: %1").arg(QString::fromStdString(warning)));
}

const TDhcpAddressState& TfrmCheckIPs::DhcpStateOf(int hostNo) const {
    static const TDhcpAddressState none;
    return hostNo >= 1 && hostNo <= HostCount ? FDhcpStates[hostNo - 1] : none;
}

void TfrmCheckIPs::ShowSuggestion() {
    if (FSuggestionShown || !FDhcpRead || !FSearchFinished || !FSession)
        return;
    FSuggestionShown = true;
    const auto candidates = SuggestCandidates(*FSession, [this](std::uint32_t address) {
        const std::uint32_t hostNo = address - FBlock.Base;
        return hostNo >= 1 && hostNo <= HostCount ? FDhcpStates[hostNo - 1].State
                                                  : TDhcpState::None;
    });
    const auto best = RankSuggestions(candidates, 1);
    if (best.empty()) {
        crt->WriteLnColor(clYellow, tr("고정 IP 로 쓸 수 있는 IP 가 없습니다."));
        return;
    }
    FSuggested = best.front();
    QString why = FSuggested->LastSeen
                      ? tr("마지막 사용: %1").arg(LocalTimeText(*FSuggested->LastSeen))
                      : tr("사용된 적 없음");
    if (!FDhcpKnown)
        why += tr(", DHCP 정보 없음");
    crt->WriteLnColor(clLime,
                      tr("고정 IP 로 쓰기 좋은 IP: %1 (%2)")
                          .arg(QString::fromStdString(DottedHostOrder(FSuggested->Address)), why));
    InvalidateHost(int(FSuggested->Address - FBlock.Base));
}
