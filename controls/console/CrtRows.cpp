/*
 * Row numbers are absolute and the deque holds a contiguous span, so a row's index is its number
 * less FFirst.
 */
#include "controls/console/CrtRows.h"

#include <algorithm>

void TCrtRows::Add(long long row, TCrtRun run) {
    // An empty store starts at the added row, so a gap before it takes no entries.
    if (FRows.empty())
        FFirst = std::max(FFirst, row);
    if (row < FFirst)
        return;
    // Skipped rows get empty entries: with only row 5 held, adding row 8 resizes to 4.
    if (row >= End())
        FRows.resize(static_cast<std::size_t>(row - FFirst + 1));
    FRows[static_cast<std::size_t>(row - FFirst)].push_back(std::move(run));
}

void TCrtRows::DropBefore(long long row) {
    while (!FRows.empty() && FFirst < row) {
        FRows.pop_front();
        ++FFirst;
    }
    // The base advances even past the last row held, so a later Add below it is refused.
    FFirst = std::max(FFirst, row);
}

const std::vector<TCrtRun>& TCrtRows::Row(long long row) const {
    static const std::vector<TCrtRun> none;
    return row >= FFirst && row < End() ? FRows[static_cast<std::size_t>(row - FFirst)] : none;
}

void PaintCrtRows(TBitmap& picture, TColor color, int lineHeight, const TCrtRows& rows,
                  long long first, int count) {
    TCanvas& canvas = picture.Canvas();
    canvas.Brush = {color, bsSolid};
    canvas.FillRect(Rect(0, 0, picture.Width(), picture.Height()));
    for (int i = 0; i < count; ++i)
        for (const TCrtRun& run : rows.Row(first + i))
            DrawCrtRun(canvas, CrtTextTop + i * lineHeight, lineHeight, run);
}
