#include "main_window/CellName.h"

#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

#include <QCoreApplication>

namespace {
struct TText {
    Q_DECLARE_TR_FUNCTIONS(CellName)
};
} // namespace

QString CellAccessibleName(std::string_view address, std::string_view text) {
    const QString where = QString::fromUtf8(address.data(), qsizetype(address.size()));
    const TCellView cell = ReadCell(text);
    switch (cell.State) {
    case TCellState::Empty:
        return TText::tr("%1, 확인 전").arg(where);
    case TCellState::Free:
        return TText::tr("%1, 사용 가능").arg(where);
    case TCellState::InUse:
        break;
    }
    // A host without a name has its own address in the name's place: said once is enough.
    if (!cell.HasName || cell.Name == address)
        return TText::tr("%1, 사용 중").arg(where);
    return TText::tr("%1, 사용 중, %2").arg(where, NetworkText(cell.Name));
}
