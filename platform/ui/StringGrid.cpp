/*
 * Keeps the grid's picture in an off-screen bitmap and redraws only what changed. A change of
 * shape, colour or font drops the whole picture, while InvalidateCell flags a single cell. The
 * next paintEvent either rebuilds everything through PaintTo or draws the flagged cells, then
 * clears the flags and copies the picture to the widget. Mouse and keyboard moves go through
 * SetCurrent, which flags the old and the new cell, and are followed by OnClick. TellCell passes
 * name and focus changes on to assistive tools.
 */
#include "platform/ui/StringGrid.h"

#include "platform/draw/FocusRect.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent) {
    // Every pixel comes from the off-screen picture; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    InstallAccessibleFactory();
}

void TStringGrid::SetShape(int colCount, int rowCount, int colWidth, int rowHeight) {
    // Counts of at least 1 are relied on elsewhere: paintEvent divides by FColCount, and
    // std::clamp needs an upper bound of FColCount - 1 that is not below 0.
    FColCount = std::max(colCount, 1);
    FRowCount = std::max(rowCount, 1);
    FColWidth = std::max(colWidth, 1);
    FRowHeight = std::max(rowHeight, 1);
    // A current cell outside the new shape is pulled to its edge without OnClick: column 4, row 4
    // becomes column 2, row 1 in a grid of 3 columns and 2 rows.
    FCol = std::min(FCol, FColCount - 1);
    FRow = std::min(FRow, FRowCount - 1);
    InvalidateGrid();
}

void TStringGrid::SetColor(TColor color) {
    FColor = color;
    InvalidateGrid();
}

void TStringGrid::SetFont(const TFontSpec& font) {
    FFont = font;
    InvalidateGrid();
}

void TStringGrid::SetCurrent(int col, int row) {
    // The old cell is flagged before the fields change; otherwise its selected look and focus
    // frame would stay in the kept picture.
    InvalidateCell(FCol, FRow);
    FCol = std::clamp(col, 0, FColCount - 1);
    FRow = std::clamp(row, 0, FRowCount - 1);
    InvalidateCell(FCol, FRow);
    if (hasFocus())
        TellCell(FCol, FRow, QAccessible::Focus);
}

TRect TStringGrid::CellRect(int col, int row) const {
    // With the default width of 64, column 2 starts at 2 * 65 = 130 and its right edge is 194, the
    // pixel column where PaintTo draws its line.
    const int left = col * (FColWidth + GridLineWidth());
    const int top = row * (FRowHeight + GridLineWidth());
    return Rect(left, top, left + FColWidth, top + FRowHeight);
}

// A grid line belongs to the cell before it.
bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    // Negative points are refused before the division, which rounds toward zero: -1 / 65 is 0 and
    // would pass for column 0.
    if (x < 0 || y < 0)
        return false;
    col = x / (FColWidth + GridLineWidth());
    row = y / (FRowHeight + GridLineWidth());
    return col < FColCount && row < FRowCount;
}

void TStringGrid::InvalidateCell(int col, int row) {
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return;
    // Flags set under an earlier shape may now stand for other cells. That does no harm, because
    // SetShape also drops the picture, and the next paint draws every cell and clears all flags.
    FCellsToDraw.resize(static_cast<std::size_t>(FColCount) * FRowCount);
    FCellsToDraw[static_cast<std::size_t>(row) * FColCount + col] = true;
    const TRect r = CellRect(col, row);
    update(r.Left, r.Top, r.Width(), r.Height());
    TellCell(col, row, QAccessible::NameChanged);
}

void TStringGrid::TellCell(int col, int row, int event) const {
    // Without a listening tool no accessible objects are created, which keeps frequent
    // invalidation cheap.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(const_cast<TStringGrid*>(this));
    // cellAt takes the row first, and gives null for a cell without a name, so such a cell sends
    // no notice.
    QAccessibleInterface* cell =
        table && table->tableInterface() ? table->tableInterface()->cellAt(row, col) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent notice(cell, static_cast<QAccessible::Event>(event));
    QAccessible::updateAccessibility(&notice);
}

void TStringGrid::InvalidateGrid() {
    FBufferValid = false;
    update();
}

// A cell is drawn on a picture of its own size and copied in: whatever the owner draws past
// the cell's edges is cut off, exactly as the next cell's fill and the lines cover it when the
// whole grid is drawn.
void TStringGrid::DrawCell(TBitmap& picture, int col, int row, bool focused) {
    const TRect rect = CellRect(col, row);
    const bool current = col == FCol && row == FRow;
    FCellPicture.SetRatio(picture.Ratio());
    FCellPicture.SetSize(rect.Width(), rect.Height());
    TCanvas& canvas = FCellPicture.Canvas();
    const TRect local = Rect(0, 0, rect.Width(), rect.Height());
    canvas.Brush = {FColor, bsSolid};
    canvas.Font = FFont;
    canvas.FillRect(local);
    if (OnDrawCell)
        OnDrawCell(canvas, col, row, local, {current, current && focused});
    // The frame goes on after the copy, so the owner's drawing cannot cover it. The copy also
    // replaces any earlier frame, which is how a cell loses it when the focus leaves.
    picture.Canvas().BitBlt(rect.Left, rect.Top, rect.Width(), rect.Height(), canvas, 0, 0);
    if (current && focused)
        DrawFocusRect(picture.Canvas(), rect);
}

void TStringGrid::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(width(), height());
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush = {FColor, bsSolid};
    canvas.FillRect(Rect(0, 0, width(), height()));
    const bool focused = hasFocus();
    for (int row = 0; row < FRowCount; ++row)
        for (int col = 0; col < FColCount; ++col)
            DrawCell(bitmap, col, row, focused);
    const TRect last = CellRect(FColCount - 1, FRowCount - 1);
    const int right = last.Right + GridLineWidth();
    const int bottom = last.Bottom + GridLineWidth();
    canvas.Pen = {FLineColor, psSolid};
    for (int col = 0; col < FColCount; ++col) {
        const int x = CellRect(col, 0).Right;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, bottom);
    }
    for (int row = 0; row < FRowCount; ++row) {
        const int y = CellRect(0, row).Bottom;
        canvas.MoveTo(0, y);
        canvas.LineTo(right, y);
    }
    canvas.Brush = {FColor, bsSolid};
    canvas.FillRect(Rect(right, 0, width(), height()));
    canvas.FillRect(Rect(0, bottom, right, height()));
}

// Every other pixel of the rectangle's edge inverted, as the system's focus rectangle is.
void TStringGrid::paintEvent(QPaintEvent*) {
    // The picture is kept at the screen's resolution; a new one is drawn whole.
    if (FBuffer.Ratio() != devicePixelRatioF()) {
        FBuffer.SetRatio(devicePixelRatioF());
        FBufferValid = false;
    }
    // A resized widget is noticed here by comparing sizes, so resizing needs no handler of its
    // own.
    if (!FBufferValid || FBuffer.Width() != width() || FBuffer.Height() != height()) {
        PaintTo(FBuffer);
        FBufferValid = true;
    } else {
        const bool focused = hasFocus();
        // The index unpacks by row: with 5 columns, flag 7 is column 2, row 1.
        for (std::size_t i = 0; i < FCellsToDraw.size(); ++i)
            if (FCellsToDraw[i])
                DrawCell(FBuffer, static_cast<int>(i) % FColCount, static_cast<int>(i) / FColCount,
                         focused);
    }
    FCellsToDraw.assign(FCellsToDraw.size(), false);
    // Qt clips the copy to the region being painted.
    DrawBitmapOn(*this, 0, 0, FBuffer);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The focus is taken before the hit test, so a click on the blank area beside the cells
    // focuses the grid too, but moves nothing and calls no OnClick.
    setFocus(Qt::MouseFocusReason);
    int col = 0;
    int row = 0;
    const QPoint at = event->position().toPoint();
    if (!MouseToCell(at.x(), at.y(), col, row))
        return;
    SetCurrent(col, row);
    if (OnClick)
        OnClick();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        // Targets may lie one step outside the grid; MoveByKey brings them back.
        MoveByKey(FCol - 1, FRow);
        break;
    case Qt::Key_Right:
        MoveByKey(FCol + 1, FRow);
        break;
    case Qt::Key_Up:
        MoveByKey(FCol, FRow - 1);
        break;
    case Qt::Key_Down:
        MoveByKey(FCol, FRow + 1);
        break;
    case Qt::Key_Home:
        MoveByKey(0, ctrl ? 0 : FRow);
        break;
    case Qt::Key_End:
        MoveByKey(FColCount - 1, ctrl ? FRowCount - 1 : FRow);
        break;
    // Every row is in view, so a page is the whole grid.
    case Qt::Key_PageUp:
        MoveByKey(FCol, 0);
        break;
    case Qt::Key_PageDown:
        MoveByKey(FCol, FRowCount - 1);
        break;
    default:
        // The base class leaves the key unaccepted, so the parent widget can still act on it.
        QWidget::keyPressEvent(event);
    }
}

void TStringGrid::MoveByKey(int col, int row) {
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    // At an edge the clamped target is the current cell, so OnClick stays silent. A mouse click
    // differs: it calls OnClick even on the current cell.
    if (col == FCol && row == FRow)
        return;
    SetCurrent(col, row);
    if (OnClick)
        OnClick();
}

void TStringGrid::focusInEvent(QFocusEvent*) {
    // Only the current cell looks different with the focus, so it alone is redrawn. The base
    // handler is not called, as it would update the whole widget.
    InvalidateCell(FCol, FRow);
    TellCell(FCol, FRow, QAccessible::Focus);
}

void TStringGrid::focusOutEvent(QFocusEvent*) {
    InvalidateCell(FCol, FRow);
}
