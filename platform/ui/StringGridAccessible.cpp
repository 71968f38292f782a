/*
 * Presents a grid to assistive tools as a table made of the cells that have a name. The factory
 * creates the table interface, and cellAt creates a cell's interface when it is first asked for,
 * registers it with Qt and keeps its id in FCells. Child numbers run row by row over the named
 * cells alone, so childCount, child and indexOfChild all depend on IsCell. Cell interfaces store
 * only their position and read names, state and geometry from the grid at each call.
 */
#include "platform/ui/StringGridAccessible.h"

#include "platform/ui/StringGrid.h"

namespace {

QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object) {
    // Qt tries an object's own class name and then those of its base classes, so a class derived
    // from the grid is served here too.
    if (className != QLatin1String("TStringGrid") || !object || !object->isWidgetType())
        return nullptr;
    return new TStringGridAccessible(static_cast<TStringGrid*>(object));
}

} // namespace

TStringGridAccessible::TStringGridAccessible(TStringGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {
}

TStringGridAccessible::~TStringGridAccessible() {
    // The cells are registered on their own, not as part of the table, so they have to be deleted
    // by id when the table goes.
    for (const auto& [index, id] : FCells)
        QAccessible::deleteAccessibleInterface(id);
}

void TStringGrid::InstallAccessibleFactory() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(GridAccessibleFactory);
}

TStringGrid* TStringGridAccessible::Grid() const {
    return static_cast<TStringGrid*>(widget());
}

bool TStringGridAccessible::IsCell(int col, int row) const {
    const TStringGrid* grid = Grid();
    // The range is tested before the name, so OnCellName is not asked about a cell outside the
    // grid.
    return col >= 0 && row >= 0 && col < grid->ColCount() && row < grid->RowCount() &&
           !grid->CellName(col, row).isEmpty();
}

void* TStringGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters because the result is a void pointer: the caller reads it as the table
    // interface, whose part of this object may lie at another address.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TStringGridAccessible::columnCount() const {
    return Grid()->ColCount();
}

int TStringGridAccessible::rowCount() const {
    return Grid()->RowCount();
}

int TStringGridAccessible::childCount() const {
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (int col = 0; col < columnCount(); ++col)
            count += IsCell(col, row) ? 1 : 0;
    return count;
}

int TStringGridAccessible::IndexOfCell(int col, int row) const {
    if (!IsCell(col, row))
        return -1;
    int index = 0;
    // Counts the named cells that come earlier, in the order child uses. With 3 columns and only
    // the first cell unnamed, column 1, row 1 has 4 cells before it and gets index 3.
    for (int before = 0; before < row * columnCount() + col; ++before)
        index += IsCell(before % columnCount(), before / columnCount()) ? 1 : 0;
    return index;
}

QAccessibleInterface* TStringGridAccessible::child(int index) const {
    if (index < 0)
        return nullptr;
    // The index is counted down on named cells only, since the && skips the decrement for the
    // others.
    for (int row = 0; row < rowCount(); ++row)
        for (int col = 0; col < columnCount(); ++col)
            if (IsCell(col, row) && index-- == 0)
                return cellAt(row, col);
    return nullptr;
}

int TStringGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The role and parent tests must precede the cast below, which itself checks nothing.
    if (!child || child->role() != QAccessible::Cell || child->parent() != this)
        return -1;
    auto* cell = static_cast<const TStringGridCellAccessible*>(child);
    return IndexOfCell(cell->columnIndex(), cell->rowIndex());
}

QAccessibleInterface* TStringGridAccessible::cellAt(int row, int column) const {
    if (!IsCell(column, row))
        return nullptr;
    const int key = row * columnCount() + column;
    if (const auto found = FCells.find(key); found != FCells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* cell = new TStringGridCellAccessible(Grid(), column, row);
    // Registering hands the interface over to Qt; the id kept here is the way back to it.
    FCells.emplace(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* TStringGridAccessible::childAt(int x, int y) const {
    // The point comes in screen coordinates. The test against the widget's rectangle leaves out
    // cells that reach past its edge and cannot be seen.
    const QPoint at = Grid()->mapFromGlobal(QPoint(x, y));
    int col = 0, row = 0;
    return Grid()->rect().contains(at) && Grid()->MouseToCell(at.x(), at.y(), col, row)
               ? cellAt(row, col)
               : nullptr;
}

QAccessibleInterface* TStringGridAccessible::focusChild() const {
    return Grid()->hasFocus() ? cellAt(Grid()->Row(), Grid()->Col()) : nullptr;
}

int TStringGridAccessible::selectedCellCount() const {
    // The selection is the current cell, and it is empty while that cell has no name.
    return IsCell(Grid()->Col(), Grid()->Row()) ? 1 : 0;
}

QList<QAccessibleInterface*> TStringGridAccessible::selectedCells() const {
    if (QAccessibleInterface* current = cellAt(Grid()->Row(), Grid()->Col()))
        return {current};
    return {};
}

TStringGridCellAccessible::TStringGridCellAccessible(TStringGrid* grid, int col, int row)
    : FGrid(grid), FCol(col), FRow(row) {
}

bool TStringGridCellAccessible::isValid() const {
    // A tool may hold a cell while the grid shrinks or the cell loses its name, so both are
    // checked anew. Negative positions need no test, since cellAt creates none.
    return FGrid && FCol < FGrid->ColCount() && FRow < FGrid->RowCount() &&
           !FGrid->CellName(FCol, FRow).isEmpty();
}

QAccessibleInterface* TStringGridCellAccessible::parent() const {
    return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
}

QString TStringGridCellAccessible::text(QAccessible::Text t) const {
    if (!FGrid)
        return {};
    switch (t) {
    case QAccessible::Name:
        return FGrid->CellName(FCol, FRow);
    case QAccessible::Description:
        // Calling an empty std::function throws, so a missing handler is answered with an empty
        // string.
        return FGrid->OnCellDescription ? FGrid->OnCellDescription(FCol, FRow) : QString();
    default:
        return {};
    }
}

QRect TStringGridCellAccessible::rect() const {
    if (!FGrid)
        return {};
    const TRect cell = FGrid->CellRect(FCol, FRow);
    return QRect(FGrid->mapToGlobal(QPoint(cell.Left, cell.Top)),
                 QSize(cell.Width(), cell.Height()));
}

bool TStringGridCellAccessible::isSelected() const {
    return FGrid && FGrid->Col() == FCol && FGrid->Row() == FRow;
}

QAccessible::State TStringGridCellAccessible::state() const {
    QAccessible::State state;
    if (!FGrid)
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Matches the state DrawCell hands to the owner: focused means current while the grid has the
    // focus.
    state.focused = state.selected && FGrid->hasFocus();
    state.invisible = !FGrid->isVisible();
    return state;
}

void* TStringGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}
