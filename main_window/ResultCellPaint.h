#pragma once

#include "platform/draw/Canvas.h"

#include <string_view>

constexpr TColor CellEmptyColor = RGB(232, 232, 232);
constexpr TColor CellInUseColor = RGB(255, 128, 0);
constexpr TColor CellFreeColor = RGB(175, 255, 162);
// A free address that was in use not long ago: the free colour halfway to white.
constexpr TColor CellRecentFreeColor = RGB(215, 255, 208);
constexpr TColor CellConflictMarkColor = RGB(255, 0, 0);
// The legs of the conflict triangle in the cell's top right corner, in pixels.
constexpr int ConflictMarkSize = 10;
// A cell the find box matches is framed inside its edges.
constexpr TColor CellFoundColor = RGB(0, 0, 192);
constexpr int FoundFrameWidth = 2;

// What the history and the probe add to a cell beyond its text.
struct TCellMarks {
    bool RecentlyUsed = false; // free now, in use within the remembered days
    bool Conflict = false;     // in use, and more than one MAC answered
    bool Found = false;        // matches what the find box holds
};

// Paints one result cell over its whole rectangle from its text: empty light gray; in use
// orange with the number in black, and the name on a second line; free light green with the
// text in gray. The canvas's font gives the face; its colour is set here. A recently used free
// cell is paler; an in-use cell with a conflict gets a red triangle over its top right corner; a
// found cell, whatever its state, a dark blue frame.
void PaintResultCell(TCanvas& canvas, const TRect& rect, std::string_view text,
                     TCellMarks marks = {});
