// The window asking the DHCP servers of its link once per search.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "platform/base/MacAddress.h"
#include "platform/net/IPv4Text.h"
#include "platform/system/Trace.h"

#include <QCoreApplication>

namespace {

QString Dotted(std::uint32_t address) {
    return QString::fromStdString(DottedIPv4(address));
}

} // namespace

void TfrmCheckIPs::AskDhcpServers() {
    ++FSearchNumber;
    FDhcpPending.reset();
    if (!FSystem.AskDhcpServers)
        return;
    FDhcpWorkers = std::make_unique<TWorkers>(FSystem.StartFailure);
    FDhcpAwaited = StartDhcpServersLookup(*FDhcpWorkers, FSystem.AskDhcpServers,
                                          FSession->InterfaceName(), FSearchNumber, FMsgWnd);
}

// The worker of an earlier search is told to stop, which ends its wait early, and nothing
// waits for it; its answer is not taken.
void TfrmCheckIPs::StopDhcpServers() {
    FDhcpWorkers.reset();
    FDhcpAwaited = false;
    FDhcpPending.reset();
}

void TfrmCheckIPs::TakeDhcpServers(TDhcpServersAnswer answer) {
    if (answer.Search != FSearchNumber || !FDhcpAwaited)
        return;
    FDhcpAwaited = false;
    if (FState == TCheckIPsState::Probing)
        FDhcpPending = std::move(answer);
    else
        WriteDhcpServers(answer);
}

// One line per server; more than one on a link is most often a rogue server, said in red.
void TfrmCheckIPs::WriteDhcpServers(const TDhcpServersAnswer& answer) {
    // Lines that come after the run's answer keep its page where it was shown.
    const bool pageStartShown = FState != TCheckIPsState::Probing && crt->PageStartShown();
    WriteDhcpLines(answer);
    if (pageStartShown)
        crt->ShowPageStart();
    Trace("dhcp-servers", answer.Offers ? std::to_string(answer.Offers->size()) : "failed");
}

void TfrmCheckIPs::WriteDhcpLines(const TDhcpServersAnswer& answer) {
    if (!answer.Offers) {
        crt->WriteLnColor(clSilver, QCoreApplication::translate(
                                        "TfrmCheckIPs", "DHCP 서버를 확인하지 못했습니다: %1")
                                        .arg(QString::fromStdString(answer.Offers.Reason())));
        return;
    }
    const auto& offers = *answer.Offers;
    if (offers.empty()) {
        crt->WriteLnColor(
            clSilver, QCoreApplication::translate("TfrmCheckIPs", "응답한 DHCP 서버가 없습니다."));
        return;
    }
    const bool rogue = offers.size() > 1;
    if (rogue)
        crt->WriteLnColor(clRed, QCoreApplication::translate("TfrmCheckIPs",
                                                             "DHCP 서버 %n 개가 응답했습니다. 하나 "
                                                             "외에는 허가되지 않은 서버일 수 "
                                                             "있습니다.",
                                                             nullptr, int(offers.size())));
    for (const TDhcpOffer& offer : offers)
        crt->WriteLnColor(
            rogue ? clRed : clSilver,
            QCoreApplication::translate("TfrmCheckIPs", "DHCP 서버 %1 (%2): %3 을 제공합니다.")
                .arg(Dotted(offer.ServerId), QString::fromStdString(MacText(offer.ServerMac)),
                     Dotted(offer.Offered)));
}
