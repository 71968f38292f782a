/*
 * Answers a click on a grid cell with one console line, whose ending depends on the state ReadCell
 * finds in the cell's text. Each path ends with a line-ending write, so the next output starts on
 * a fresh line.
 */
#include "main_window/CellReport.h"

#include "controls/console/qbCrt.h"
#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

#include <QCoreApplication>

namespace {
struct TText {
    Q_DECLARE_TR_FUNCTIONS(CellReport)
};
} // namespace

void ReportCell(TqbCrt& crt, std::string_view scanPrefix, int hostNo, std::string_view text,
                TDhcpState dhcp) {
    crt.WriteColor(clSilver, "IP:" + NetworkText(scanPrefix) + QString::number(hostNo) + " >>>> ");
    // The grid's last cell stands for no host, so it is answered before its text is read.
    if (hostNo == TResultCells::CellCount) {
        crt.WriteLn(TText::tr("  검색 대상이 아닙니다."));
        return;
    }
    const TCellView cell = ReadCell(text);
    switch (cell.State) {
    // An address whose probe failed also ends here, since its cell is left empty.
    case TCellState::Empty:
        crt.WriteLn(TText::tr("  아직 체크하지 못했습니다. [검색 시작] 버튼을 클릭하여 주십시오."));
        break;
    case TCellState::Free:
        if (dhcp != TDhcpState::None)
            crt.WriteLnColor(clYellow, TText::tr(" 응답은 없지만 DHCP 서버의 IP 입니다."));
        else
            crt.WriteLnColor(clLime, TText::tr(" 사용 가능한 IP 입니다."));
        break;
    case TCellState::InUse:
        if (!cell.HasName) {
            crt.WriteLnColor(clSilver, TText::tr(" 사용 중 입니다."));
            break;
        }
        crt.WriteColor(clYellow, " " + NetworkText(cell.Name));
        crt.WriteLnColor(clSilver, TText::tr(" 이(가) 사용 중입니다."));
        break;
    }
}
