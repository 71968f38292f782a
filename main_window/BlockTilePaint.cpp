#include "main_window/BlockTilePaint.h"

#include "main_window/ResultCellPaint.h"

#include <algorithm>

int ShareWidth(int width, int count) {
    return count > 0 ? std::max(1, (width * count + HostCount / 2) / HostCount) : 0;
}

void PaintBlockTile(TCanvas& canvas, const TRect& rect, const TBlockTile& tile) {
    const int inUseRight = rect.Left + ShareWidth(rect.Width(), tile.InUse);
    const int knownRight = rect.Left + ShareWidth(rect.Width(), tile.InUse + tile.Free);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = CellInUseColor;
    canvas.FillRect(Rect(rect.Left, rect.Top, inUseRight, rect.Bottom));
    canvas.Brush.Color = CellFreeColor;
    canvas.FillRect(Rect(inUseRight, rect.Top, knownRight, rect.Bottom));
    canvas.Brush.Color = CellEmptyColor;
    canvas.FillRect(Rect(knownRight, rect.Top, rect.Right, rect.Bottom));
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clBlack;
    const std::string network = tile.Block.PrefixText() + "0";
    const int left = rect.Left + CellTextLeft;
    canvas.TextRect(rect, left, rect.Top + CellNumberTop, QString::fromStdString(network));
    canvas.TextRect(rect, left, rect.Top + CellNameTop,
                    QStringLiteral("%1 / %2").arg(tile.InUse).arg(tile.Free));
    canvas.Brush.Style = bsSolid;
}
