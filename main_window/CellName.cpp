/*
 * Reads a cell's text back into its state and name with ReadCell and picks one translated sentence
 * from them. The DHCP state changes only the sentence of a free address: one in use or not yet
 * checked reads the same whatever the DHCP source says.
 */
#include "main_window/CellName.h"

#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

#include <QCoreApplication>

namespace {
struct TText {
    Q_DECLARE_TR_FUNCTIONS(CellName)
};

QString DhcpStateName(TDhcpState dhcp) {
    switch (dhcp) {
    case TDhcpState::Pool:
        return TText::tr("DHCP 풀");
    case TDhcpState::Leased:
        return TText::tr("DHCP 임대");
    case TDhcpState::Reserved:
        return TText::tr("DHCP 예약");
    case TDhcpState::None:
        break;
    }
    return {};
}
} // namespace

QString CellAccessibleName(std::string_view address, std::string_view text, TDhcpState dhcp) {
    const QString where = QString::fromUtf8(address.data(), qsizetype(address.size()));
    const TCellView cell = ReadCell(text);
    switch (cell.State) {
    case TCellState::Empty:
        return TText::tr("%1, 확인 전").arg(where);
    case TCellState::Free:
        if (dhcp != TDhcpState::None)
            return TText::tr("%1, 응답 없음, %2").arg(where, DhcpStateName(dhcp));
        return TText::tr("%1, 사용 가능").arg(where);
    case TCellState::InUse:
        break;
    }
    // A host without a name has its own address in the name's place: said once is enough.
    if (!cell.HasName || cell.Name == address)
        return TText::tr("%1, 사용 중").arg(where);
    // Both texts go in with one arg call, so a "%1" inside a host's name stays as it is and is not
    // taken for a placeholder.
    return TText::tr("%1, 사용 중, %2").arg(where, NetworkText(cell.Name));
}
