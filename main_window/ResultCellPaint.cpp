#include "main_window/ResultCellPaint.h"

#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

void PaintResultCell(TCanvas& canvas, const TRect& rect, std::string_view text) {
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
        break;
    case TCellState::Free:
        canvas.Font.Color = clGray;
        canvas.Brush.Color = CellFreeColor;
        canvas.FillRect(rect);
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, NetworkText(text));
        break;
    }
}
