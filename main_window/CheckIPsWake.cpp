#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "main_window/CellNotes.h"
#include "platform/base/MacAddress.h"
#include "platform/system/Trace.h"
#include "scan/ScanTarget.h"

std::optional<TMacAddress> TfrmCheckIPs::WakeMacOf(int hostNo) const {
    const THostOutcome* host = HostOf(hostNo);
    if (!host || !host->Known() || host->InUse() || !FNotes)
        return std::nullopt;
    return (*FNotes)[hostNo - 1].Change.PreviousMac;
}

std::optional<TNoteLine> TfrmCheckIPs::WakeNoteLine(int hostNo) const {
    const auto mac = WakeMacOf(hostNo);
    if (!mac)
        return std::nullopt;
    return TNoteLine{clSilver, tr("  잠든 장치라면 칸 메뉴(Shift+F10)의 깨우기로 %1 을(를) 깨울 "
                                  "수 있습니다.")
                                   .arg(QString::fromStdString(MacText(*mac)))};
}

void TfrmCheckIPs::WakeHost(int hostNo) {
    const auto mac = WakeMacOf(hostNo);
    if (!mac)
        return;
    const TWakeCommand command{.Mac = *mac, .Address = FBlock.Base + std::uint32_t(hostNo)};
    const QString address = QString::fromStdString(DottedHostOrder(*command.Address));
    const QString macText = QString::fromStdString(MacText(*mac));
    if (!StartWake(FLookups, FSystem.Wake, command, FMsgWnd)) {
        crt->WriteLnColor(
            clRed, tr("%1 을(를) 깨울 수 없습니다: 작업을 시작하지 못했습니다.").arg(address));
        return;
    }
    crt->WriteLnColor(clSilver, tr("%1 (%2) 을(를) 깨웁니다. 응답을 %3 초까지 기다립니다.")
                                    .arg(address, macText)
                                    .arg(command.Wait.count()));
}

void TfrmCheckIPs::WakeAnswered(const TWakeAnswer& answer) {
    const TWakeCommand& command = answer.Command;
    const QString address =
        command.Address ? QString::fromStdString(DottedHostOrder(*command.Address)) : QString();
    const QString mac = QString::fromStdString(MacText(command.Mac));
    Trace("wake", address.toStdString() + " " +
                      (!answer.Outcome           ? "failed"
                       : answer.Outcome->Stopped ? "stopped"
                       : answer.Outcome->Awake   ? "awake"
                                                 : "no-answer"));
    if (!answer.Outcome) {
        crt->WriteLnColor(clRed,
                          tr("%1 을(를) 깨울 수 없습니다: %2")
                              .arg(address, QString::fromStdString(answer.Outcome.Reason())));
        return;
    }
    if (answer.Outcome->Stopped)
        return;
    if (answer.Outcome->Awake)
        crt->WriteLnColor(clLime, tr("%1 (%2) 이(가) %3 초 만에 응답했습니다: 깨어 있습니다.")
                                      .arg(address, mac)
                                      .arg(answer.Outcome->Took.count(), 0, 'f', 1));
    else
        crt->WriteLnColor(clYellow, tr("%1 (%2) 이(가) %3 초 안에 응답하지 않았습니다.")
                                        .arg(address, mac)
                                        .arg(command.Wait.count()));
}
