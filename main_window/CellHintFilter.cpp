/*
 * Answers the grid's tooltip requests with a text that a callback gives for the cell under the
 * pointer. The filter is a child of the grid, which deletes it, so FGrid needs no check.
 */
#include "main_window/CellHintFilter.h"

#include "platform/ui/StringGrid.h"

#include <QHelpEvent>
#include <QToolTip>

TCellHintFilter::TCellHintFilter(TStringGrid* grid, std::function<QString(int, int)> hintOf)
    : QObject(grid), FGrid(grid), FHintOf(std::move(hintOf)) {
    grid->installEventFilter(this);
}

bool TCellHintFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FGrid || event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    int col = 0, row = 0;
    const QString hint =
        FGrid->MouseToCell(help->pos().x(), help->pos().y(), col, row) ? FHintOf(col, row) : "";
    if (hint.isEmpty()) {
        // Takes away a tip that may still show for another cell. Returning true ends the event
        // here, so the grid does not handle it as well.
        QToolTip::hideText();
        return true;
    }
    // The tip goes as soon as the pointer leaves the cell it tells about.
    const TRect cell = FGrid->CellRect(col, row);
    QToolTip::showText(help->globalPos(), hint, FGrid,
                       QRect(cell.Left, cell.Top, cell.Width(), cell.Height()));
    return true;
}
