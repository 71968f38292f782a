#include "controls/console/qbCrtPanel.h"

void TqbCrtPanel::SetCursorY(int value) {
    TOutputScope scope(*this);
    TqbCrt::SetCursorY(value);
    if (CursorY() == VisibleRows())
        ScrollUp();
    else if (CursorY() < 0)
        StoreCursorY(0);
}

void TqbCrtPanel::PutText(const QString& text) {
    TOutputScope scope(*this);
    // Scrolling as often as the picture has pixel rows erases it all; a cursor set far below
    // the last row is brought back in one step instead of one scroll per row.
    const long long scrolls = (long long)CursorY() - VisibleRows() + 1;
    if (scrolls * LineHeight() >= Buffer().Height()) {
        EraseAll();
        StoreCursorY(VisibleRows() - 1);
    }
    while (CursorY() >= VisibleRows())
        ScrollUp();
    TqbCrt::PutText(text);
}

// Rows lie at y = 4 + row * LineHeight, so moving the picture up by one row height moves every
// row up by one.
void TqbCrtPanel::ScrollUp() {
    TBitmap& buffer = DrawingBuffer();
    TCanvas& canvas = buffer.Canvas();
    const int w = buffer.Width();
    const int h = buffer.Height();
    const int lh = LineHeight();
    canvas.CopyRect(Rect(0, 0, w, h - lh), canvas, Rect(0, lh, w, h));
    canvas.Pen = {Color(), psSolid};
    canvas.Brush = {Color(), bsSolid};
    canvas.Rectangle(0, h - lh, w, h);
    MarkChanged();
    SetCursorY(CursorY() - 1);
}

void TqbCrtPanel::EraseAll() {
    TCanvas& canvas = DrawingBuffer().Canvas();
    canvas.Pen = {Color(), psSolid};
    canvas.Brush = {Color(), bsSolid};
    canvas.Rectangle(0, 0, Buffer().Width(), Buffer().Height());
    MarkChanged();
}
