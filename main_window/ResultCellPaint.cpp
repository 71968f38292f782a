#include "main_window/ResultCellPaint.h"

#include "main_window/NetworkText.h"
#include "scan/ResultCells.h"

namespace {

// Row i of the triangle runs from Size - i pixels left of the right edge to it; the first
// pixel of each row, its long side, is black.
void PaintConflictMark(TCanvas& canvas, const TRect& rect) {
    for (int i = 0; i < ConflictMarkSize; ++i) {
        const int left = rect.Right - ConflictMarkSize + i;
        canvas.Brush.Color = clBlack;
        canvas.FillRect(Rect(left, rect.Top + i, left + 1, rect.Top + i + 1));
        canvas.Brush.Color = CellConflictMarkColor;
        canvas.FillRect(Rect(left + 1, rect.Top + i, rect.Right, rect.Top + i + 1));
    }
}

// Row i from the bottom runs from Size - i pixels left of the right edge to it.
void PaintChangedMark(TCanvas& canvas, const TRect& rect) {
    canvas.Brush.Color = clBlack;
    for (int i = 0; i < ChangedMarkSize; ++i)
        canvas.FillRect(Rect(rect.Right - ChangedMarkSize + i, rect.Bottom - 1 - i, rect.Right,
                             rect.Bottom - i));
}

// The text as it fits width pixels of the canvas's font: whole, or as many whole characters as
// fit before "...".
QString Elided(const TCanvas& canvas, const QString& text, int width) {
    if (canvas.TextWidth(text) <= width)
        return text;
    const QString mark = QStringLiteral("...");
    qsizetype kept = text.size();
    while (kept > 0 && canvas.TextWidth(text.left(kept) + mark) > width)
        --kept;
    // A character of two UTF-16 units is kept or dropped whole.
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.left(kept) + mark;
}

// The MAC's first three octets after the number, the last three below them.
void PaintMacName(TCanvas& canvas, const TRect& rect, std::string_view mac) {
    const QString text = NetworkText(mac);
    const int x = canvas.PenPos().X + canvas.TextWidth(QStringLiteral(" "));
    canvas.TextRect(rect, x, rect.Top + CellNumberTop, text.left(9));
    canvas.TextRect(rect, x, rect.Top + CellNameTop, text.mid(9));
}

// Pixel (x, y) of the cell, counted from its top left corner, lies on a "/" line when x + y is a
// multiple of the spacing, on a "\" line when x - y is.
void PaintDhcpHatch(TCanvas& canvas, const TRect& rect, TDhcpState state) {
    const bool rising = state == TDhcpState::Pool || state == TDhcpState::Reserved;
    const bool falling = state == TDhcpState::Leased || state == TDhcpState::Reserved;
    const int s = DhcpHatchSpacing;
    canvas.Brush.Color = CellDhcpHatchColor;
    for (int y = 0; y < rect.Bottom - rect.Top; ++y)
        for (int x = 0; x < rect.Right - rect.Left; ++x)
            if ((rising && (x + y) % s == 0) || (falling && ((x - y) % s + s) % s == 0))
                canvas.FillRect(
                    Rect(rect.Left + x, rect.Top + y, rect.Left + x + 1, rect.Top + y + 1));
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
    const int left = rect.Left + CellTextLeft;
    switch (cell.State) {
    case TCellState::Empty:
        canvas.Brush.Color = CellEmptyColor;
        canvas.FillRect(rect);
        break;
    case TCellState::InUse: {
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = CellInUseColor;
        canvas.FillRect(rect);
        // The lines are clipped to the cell, which is filled once.
        canvas.Brush.Style = bsClear;
        if (!cell.HasName) {
            canvas.TextRect(rect, left, rect.Top + CellNumberTop, NetworkText(text.substr(1, 3)));
        } else if (marks.NameIsMac && cell.Name.size() == 17) {
            canvas.TextOut(left, rect.Top + CellNumberTop, NetworkText(cell.Number));
            PaintMacName(canvas, rect, cell.Name);
        } else {
            const int right = rect.Right - (marks.MacChanged ? ChangedMarkSize : 0);
            canvas.TextRect(rect, left, rect.Top + CellNumberTop,
                            Elided(canvas, NetworkText(cell.Number), rect.Right - left));
            canvas.TextRect(rect, left, rect.Top + CellNameTop,
                            Elided(canvas, NetworkText(cell.Name), right - left));
        }
        canvas.Brush.Style = bsSolid;
        if (marks.Conflict)
            PaintConflictMark(canvas, rect);
        if (marks.MacChanged)
            PaintChangedMark(canvas, rect);
        break;
    }
    case TCellState::Free:
        canvas.Font.Color = clGray;
        canvas.Brush.Color = marks.RecentlyUsed ? CellRecentFreeColor : CellFreeColor;
        canvas.FillRect(rect);
        if (marks.Dhcp != TDhcpState::None)
            PaintDhcpHatch(canvas, rect, marks.Dhcp);
        if (marks.Suggested) {
            canvas.Brush.Color = clBlack;
            const int bottom = rect.Bottom - SuggestedBarMargin;
            canvas.FillRect(Rect(rect.Left + SuggestedBarMargin, bottom - SuggestedBarHeight,
                                 rect.Right - SuggestedBarMargin, bottom));
        }
        canvas.Brush.Style = bsClear;
        canvas.TextRect(rect, left, rect.Top + CellNumberTop, NetworkText(text));
        canvas.Brush.Style = bsSolid;
        break;
    }
    if (marks.Found)
        PaintFoundFrame(canvas, rect);
}
