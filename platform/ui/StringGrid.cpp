#include "platform/ui/StringGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent) {
    // Every pixel comes from the off-screen picture; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void TStringGrid::SetShape(int colCount, int rowCount, int colWidth, int rowHeight) {
    FColCount = std::max(colCount, 1);
    FRowCount = std::max(rowCount, 1);
    FColWidth = std::max(colWidth, 1);
    FRowHeight = std::max(rowHeight, 1);
    FCol = std::min(FCol, FColCount - 1);
    FRow = std::min(FRow, FRowCount - 1);
    update();
}

void TStringGrid::SetColor(TColor color) {
    FColor = color;
    update();
}

void TStringGrid::SetFont(const TFontSpec& font) {
    FFont = font;
    update();
}

void TStringGrid::SetCurrent(int col, int row) {
    FCol = std::clamp(col, 0, FColCount - 1);
    FRow = std::clamp(row, 0, FRowCount - 1);
    update();
}

TRect TStringGrid::CellRect(int col, int row) const {
    const int left = col * (FColWidth + GridLineWidth());
    const int top = row * (FRowHeight + GridLineWidth());
    return Rect(left, top, left + FColWidth, top + FRowHeight);
}

// A grid line belongs to the cell before it.
bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    if (x < 0 || y < 0)
        return false;
    col = x / (FColWidth + GridLineWidth());
    row = y / (FRowHeight + GridLineWidth());
    return col < FColCount && row < FRowCount;
}

void TStringGrid::InvalidateCell(int col, int row) {
    const TRect r = CellRect(col, row);
    update(r.Left, r.Top, r.Width(), r.Height());
}

void TStringGrid::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(width(), height());
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush = {FColor, bsSolid};
    canvas.FillRect(Rect(0, 0, width(), height()));
    const bool focused = hasFocus();
    for (int row = 0; row < FRowCount; ++row) {
        for (int col = 0; col < FColCount; ++col) {
            const TRect rect = CellRect(col, row);
            const bool current = col == FCol && row == FRow;
            canvas.Brush = {FColor, bsSolid};
            canvas.Font = FFont;
            canvas.FillRect(rect);
            if (OnDrawCell)
                OnDrawCell(canvas, col, row, rect, {current, current && focused});
        }
    }
    // Lines after the cells, so text that runs past its cell never covers them.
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
    if (focused)
        DrawFocusRect(canvas, CellRect(FCol, FRow));
}

// Every other pixel of the rectangle's edge inverted, as the system's focus rectangle is.
void TStringGrid::DrawFocusRect(TCanvas& canvas, const TRect& rect) {
    auto invert = [&canvas](int x, int y) {
        if ((x + y) % 2 == 0)
            canvas.SetPixel(x, y, canvas.Pixel(x, y) ^ 0xFFFFFF);
    };
    for (int x = rect.Left; x < rect.Right; ++x) {
        invert(x, rect.Top);
        invert(x, rect.Bottom - 1);
    }
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
        invert(rect.Left, y);
        invert(rect.Right - 1, y);
    }
}

void TStringGrid::paintEvent(QPaintEvent*) {
    PaintTo(FBuffer);
    DrawBitmapOn(*this, 0, 0, FBuffer);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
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
        QWidget::keyPressEvent(event);
    }
}

void TStringGrid::MoveByKey(int col, int row) {
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    if (col == FCol && row == FRow)
        return;
    SetCurrent(col, row);
    if (OnClick)
        OnClick();
}

void TStringGrid::focusInEvent(QFocusEvent*) {
    update();
}

void TStringGrid::focusOutEvent(QFocusEvent*) {
    update();
}
