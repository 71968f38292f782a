#include "main_window/ResultCellPaint.h"

#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

namespace {

// Row i of the triangle runs from Size - i pixels left of the right edge to it.
void PaintConflictMark(TCanvas& canvas, const TRect& rect) {
    canvas.Brush.Color = CellConflictMarkColor;
    for (int i = 0; i < ConflictMarkSize; ++i)
        canvas.FillRect(
            Rect(rect.Right - ConflictMarkSize + i, rect.Top + i, rect.Right, rect.Top + i + 1));
}

void PaintFoundFrame(TCanvas& canvas, const TRect& rect) {
    canvas.Brush.Color = CellFoundColor;
    const int w = FoundFrameWidth;
    canvas.FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + w));
    canvas.FillRect(Rect(rect.Left, rect.Bottom - w, rect.Right, rect.Bottom));
    canvas.FillRect(Rect(rect.Left, rect.Top + w, rect.Left + w, rect.Bottom - w));
    canvas.FillRect(Rect(rect.Right - w, rect.Top + w, rect.Right, rect.Bottom - w));
}

} // namespace

void PaintResultCell(TCanvas& canvas, const TRect& rect, std::string_view text, TCellMarks marks) {
    const TCellView cell = ReadCell(text);
    canvas.Brush.Style = bsSolid;
    switch (cell.State) {
    case TCellState::Empty:
        canvas.Brush.Color = CellEmptyColor;
        canvas.FillRect(rect);
        break;
    case TCellState::InUse:
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = CellInUseColor;
        canvas.FillRect(rect);
        if (cell.HasName) {
            // Unclipped, as the name may be wider than its cell.
            canvas.TextOut(rect.Left + 2, rect.Top + 2, NetworkText(cell.Number));
            canvas.TextOut(rect.Left + 2, rect.Top + 15, NetworkText(cell.Name));
        } else {
            canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, NetworkText(text.substr(1, 3)));
        }
        if (marks.Conflict)
            PaintConflictMark(canvas, rect);
        break;
    case TCellState::Free:
        canvas.Font.Color = clGray;
        canvas.Brush.Color = marks.RecentlyUsed ? CellRecentFreeColor : CellFreeColor;
        canvas.FillRect(rect);
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, NetworkText(text));
        break;
    }
    if (marks.Found)
        PaintFoundFrame(canvas, rect);
}
