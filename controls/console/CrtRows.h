#pragma once

#include "controls/console/CrtRun.h"

#include <deque>
#include <vector>

// The runs drawn on each row of a console, in the order they were drawn, by row number from the
// first row the console ever showed. Only the newest rows are kept.
class TCrtRows {
public:
    // Runs for rows that have been dropped are not kept.
    void Add(long long row, TCrtRun run);
    // Forgets every row before this one.
    void DropBefore(long long row);

    bool Empty() const { return FRows.empty(); }
    // The oldest row kept, and one past the newest that holds a run.
    long long First() const { return FFirst; }
    long long End() const { return FFirst + static_cast<long long>(FRows.size()); }
    // Nothing for a row that is not kept.
    const std::vector<TCrtRun>& Row(long long row) const;

private:
    long long FFirst = 0;
    std::deque<std::vector<TCrtRun>> FRows;
};

// `count` rows from `first` on, one below the other from the top margin, over the console
// colour; nothing of a row outside them shows.
void PaintCrtRows(TBitmap& picture, TColor color, int lineHeight, const TCrtRows& rows,
                  long long first, int count);
