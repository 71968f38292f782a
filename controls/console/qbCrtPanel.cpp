#include "controls/console/qbCrtPanel.h"

#include "platform/draw/FocusRect.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>

TqbCrtPanel::TqbCrtPanel(QWidget* parent) : TqbCrt(parent) {
    setFocusPolicy(Qt::StrongFocus);
    InstallAccessibleFactory();
}

void TqbCrtPanel::Clear() {
    TOutputScope scope(*this);
    // The new page begins below the last row drawn, so the cleared one stays above it.
    FTopRow = std::max(FTopRow, FRows.End());
    FPageTop = FTopRow;
    NewOutput();
    TqbCrt::Clear();
}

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
        FTopRow += scrolls;
        NewOutput();
        StoreCursorY(VisibleRows() - 1);
    }
    while (CursorY() >= VisibleRows())
        ScrollUp();
    TqbCrt::PutText(text);
}

// Output drawn below the last row is not shown, so it is not kept either.
void TqbCrtPanel::RunDrawn(int row, const TCrtRun& run) {
    if (row < 0 || row >= VisibleRows())
        return;
    FRows.Add(FTopRow + row, run);
    NewOutput();
}

// Rows lie at y = 4 + row * LineHeight, so moving the picture up by one row height moves every
// row up by one; what moved into the top margin is the bottom of the row scrolled out.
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
    canvas.Rectangle(0, 0, w, CrtTextTop);
    MarkChanged();
    ++FTopRow;
    NewOutput();
    SetCursorY(CursorY() - 1);
}

void TqbCrtPanel::EraseAll() {
    TCanvas& canvas = DrawingBuffer().Canvas();
    canvas.Pen = {Color(), psSolid};
    canvas.Brush = {Color(), bsSolid};
    canvas.Rectangle(0, 0, Buffer().Width(), Buffer().Height());
    MarkChanged();
}

void TqbCrtPanel::NewOutput() {
    if (FScrolledBack != 0) {
        FScrolledBack = 0;
        MarkChanged();
    }
    FRows.DropBefore(FTopRow + VisibleRows() - 1 - ScrollBackRows);
}

void TqbCrtPanel::ScrollBack(int rows) {
    const long long oldest = FRows.Empty() ? FTopRow : std::min(FRows.First(), FTopRow);
    const int back = static_cast<int>(
        std::clamp<long long>((long long)FScrolledBack + rows, 0, FTopRow - oldest));
    if (back == FScrolledBack)
        return;
    FScrolledBack = back;
    update();
    OutputShown();
}

void TqbCrtPanel::ShowPageStart() {
    ScrollBack(static_cast<int>(std::min<long long>(FTopRow - FPageTop, ScrollBackRows)) -
               FScrolledBack);
}

QString TqbCrtPanel::ShownText() const {
    QStringList lines;
    const long long first = FTopRow - FScrolledBack;
    for (long long row = first; row < first + VisibleRows(); ++row) {
        QString line;
        for (const TCrtRun& run : FRows.Row(row))
            if (run.Kind == TCrtRun::TKind::Text)
                line += run.Text;
        lines << line;
    }
    // Empty rows below the last one written say nothing.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join('\n');
}

void TqbCrtPanel::OutputShown() {
    const QString before = accessibleDescription();
    const QString now = ShownText();
    if (now == before)
        return;
    setAccessibleDescription(now);
    TellTextChanged(before, now);
}

void TqbCrtPanel::SetDeviceRatio(qreal ratio) {
    TqbCrt::SetDeviceRatio(ratio);
    PaintCrtRows(DrawingBuffer(), Color(), LineHeight(), FRows, FTopRow, VisibleRows());
}

// The focus frame is drawn on a copy, so the picture that later output goes on stays clean.
void TqbCrtPanel::paintEvent(QPaintEvent* event) {
    FollowScreenRatio();
    if (FScrolledBack == 0 && !hasFocus()) {
        TqbCrt::paintEvent(event);
        return;
    }
    FView.SetRatio(Buffer().Ratio());
    FView.SetSize(Buffer().Width(), Buffer().Height());
    if (FScrolledBack == 0)
        FView.Canvas().BitBlt(0, 0, Buffer().Width(), Buffer().Height(), Buffer().Canvas(), 0, 0);
    else
        PaintCrtRows(FView, Color(), LineHeight(), FRows, FTopRow - FScrolledBack, VisibleRows());
    if (hasFocus())
        DrawFocusRect(FView.Canvas(), Rect(FocusInset, FocusInset, FView.Width() - FocusInset,
                                           FView.Height() - FocusInset));
    DrawBitmapOn(*this, 0, 0, FView);
}

void TqbCrtPanel::focusInEvent(QFocusEvent* event) {
    TqbCrt::focusInEvent(event);
    update();
}

void TqbCrtPanel::focusOutEvent(QFocusEvent* event) {
    TqbCrt::focusOutEvent(event);
    update();
}

// A notch is 15 degrees; a wheel that turns finer sends parts of one, which add up.
void TqbCrtPanel::wheelEvent(QWheelEvent* event) {
    constexpr int Notch = 15 * 8;
    FWheelAngle += event->angleDelta().y();
    const int notches = FWheelAngle / Notch;
    FWheelAngle -= notches * Notch;
    ScrollBack(notches * QApplication::wheelScrollLines());
    event->accept();
}

// A page keeps one row of the last in view; Home goes to the oldest row kept, End to the newest.
void TqbCrtPanel::keyPressEvent(QKeyEvent* event) {
    const int page = std::max(VisibleRows() - 1, 1);
    if (event->key() == Qt::Key_PageUp)
        ScrollBack(page);
    else if (event->key() == Qt::Key_PageDown)
        ScrollBack(-page);
    else if (event->key() == Qt::Key_Home)
        ScrollBack(ScrollBackRows + VisibleRows());
    else if (event->key() == Qt::Key_End)
        ScrollBack(-FScrolledBack);
    else
        TqbCrt::keyPressEvent(event);
}
