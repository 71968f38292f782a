#include "controls/console/qbCrt.h"

#include "platform/draw/TextCells.h"

#include <algorithm>

TqbCrt::TOutputScope::~TOutputScope() {
    if (--FCrt.FOutputDepth == 0 && FCrt.FChanged) {
        FCrt.FChanged = false;
        FCrt.Invalidate();
        FCrt.OutputShown();
    }
}

TqbCrt::TqbCrt(QWidget* parent) : QWidget(parent) {
    // The console covers its whole rectangle from its picture; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The picture is drawn at the screen's resolution.
    FBuffer.SetRatio(devicePixelRatioF());
    SetColor(clBlack);
    FBuffer.Canvas().Font = FFont;
    UpdateMetrics();
    SetBounds(0, 0, 100, 100);
}

void TqbCrt::Clear() {
    TOutputScope scope(*this);
    FCursorX = 0;
    FCursorY = 0; // directly: a descendant's setter must not see this
    TCanvas& canvas = FBuffer.Canvas();
    canvas.Brush = {FColor, bsSolid};
    canvas.FillRect(Rect(0, 0, width(), height()));
    MarkChanged();
}

void TqbCrt::Write(const QString& text) {
    if (!text.isEmpty())
        PutText(text);
}

void TqbCrt::WriteLn(const QString& text) {
    TOutputScope scope(*this);
    Write(text);
    FCursorX = 0;
    SetCursorY(FCursorY + 1);
}

void TqbCrt::WriteColor(TColor color, const QString& text) {
    FColorText = color;
    Write(text);
}

void TqbCrt::WriteLnColor(TColor color, const QString& text) {
    FColorText = color;
    WriteLn(text);
}

void TqbCrt::DrawRule(TColor color) {
    FColorText = color;
    DrawRuleLine();
}

void TqbCrt::SetColor(TColor color) {
    if (color == FColor)
        return;
    FColor = color;
    Clear();
}

void TqbCrt::SetFont(const TFontSpec& font) {
    FFont = font;
    Invalidate();
    FBuffer.Canvas().Font = FFont;
    UpdateMetrics();
}

void TqbCrt::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    if (geometry() != FHandledBounds)
        BoundsChanged();
}

// Creation and font changes count with wider margins than size changes; whichever ran last
// holds.
void TqbCrt::UpdateMetrics() {
    const TTextMetric tm = GetTextMetrics(FFont);
    FCharWidth = std::max(tm.tmAveCharWidth, 1);
    FLineHeight = tm.tmHeight + tm.tmExternalLeading + 2;
    FColumns = (width() - 9) / FCharWidth;
    FRows = (height() - 8) / FLineHeight;
}

void TqbCrt::BoundsChanged() {
    FHandledBounds = geometry();
    FColumns = (width() - 3) / FCharWidth;
    FRows = (height() - 4) / FLineHeight;
    FBuffer.SetWidth(width());
    FBuffer.SetHeight(height());
}

void TqbCrt::resizeEvent(QResizeEvent*) {
    if (geometry() != FHandledBounds)
        BoundsChanged();
}

void TqbCrt::moveEvent(QMoveEvent*) {
    if (geometry() != FHandledBounds)
        BoundsChanged();
}

void TqbCrt::SetDeviceRatio(qreal ratio) {
    TOutputScope scope(*this);
    FBuffer.SetRatio(ratio);
    FBuffer.Canvas().Brush = {FColor, bsSolid};
    FBuffer.Canvas().FillRect(Rect(0, 0, FBuffer.Width(), FBuffer.Height()));
    MarkChanged();
}

void TqbCrt::FollowScreenRatio() {
    if (FBuffer.Ratio() != devicePixelRatioF())
        SetDeviceRatio(devicePixelRatioF());
}

void TqbCrt::paintEvent(QPaintEvent*) {
    FollowScreenRatio();
    DrawBitmapOn(*this, 0, 0, FBuffer);
}

void TqbCrt::Invalidate() {
    ++FInvalidations;
    update();
}

// The characters that fit in the cells left on the row: a double-width character that starts
// in the last cell is taken whole and reaches one cell past the edge. A carriage return among
// them ends the piece.
TqbCrt::TPiece TqbCrt::TakePiece(QStringView text, int cellsLeft) {
    TPiece piece;
    while (piece.Units < text.size() && piece.Cells < cellsLeft) {
        const TCodePoint cp = CodePointAt(text, piece.Units);
        if (cp.Value == U'\r') {
            piece.EndsAtReturn = true;
            break;
        }
        piece.Cells += CharCells(cp.Value);
        piece.Units += cp.Units;
    }
    return piece;
}

void TqbCrt::PutText(const QString& text) {
    TOutputScope scope(*this);
    // A console narrower than one cell writes as if it had one, so every piece takes at least
    // one character.
    const int columns = std::max(FColumns, 1);
    QStringView rest(text);
    while (!rest.isEmpty()) {
        // The break for a full row comes only when more text follows.
        if (FCursorX >= columns) {
            FCursorX = 0;
            SetCursorY(FCursorY + 1);
        }
        const TPiece piece = TakePiece(rest, columns - FCursorX);
        DrawChunk(rest.first(piece.Units));
        if (piece.EndsAtReturn) {
            rest = rest.sliced(piece.Units + 1);
            FCursorX = 0;
            SetCursorY(FCursorY + 1);
        } else {
            rest = rest.sliced(piece.Units);
            FCursorX += piece.Cells;
        }
    }
}

void TqbCrt::DrawChunk(QStringView piece) {
    if (piece.isEmpty())
        return;
    DrawRun({.Kind = TCrtRun::TKind::Text,
             .Left = FCursorX * FCharWidth + CrtTextLeft,
             .Text = piece.toString(),
             .Font = FFont,
             .Ink = FColorText,
             .Back = FColorBack});
}

void TqbCrt::DrawRuleLine() {
    TOutputScope scope(*this);
    const int left = FCursorX * FCharWidth + CrtTextLeft;
    const int right = FCharWidth * FColumns;
    // A row already full has no room left for a rule.
    if (left < right)
        DrawRun({.Kind = TCrtRun::TKind::Rule, .Left = left, .Right = right, .Ink = FColorText});
    FCursorX = 0;
    SetCursorY(FCursorY + 1);
}

void TqbCrt::DrawRun(const TCrtRun& run) {
    DrawCrtRun(FBuffer.Canvas(), RowTop(FCursorY), FLineHeight, run);
    MarkChanged();
    RunDrawn(FCursorY, run);
}
