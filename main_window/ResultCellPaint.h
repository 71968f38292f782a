#pragma once

#include "platform/draw/Canvas.h"

#include <string_view>

constexpr TColor CellEmptyColor = RGB(232, 232, 232);
constexpr TColor CellInUseColor = RGB(255, 128, 0);
constexpr TColor CellFreeColor = RGB(175, 255, 162);

// Paints one result cell over its whole rectangle from its text: empty light gray; in use
// orange with the number in black, and the name on a second line; free light green with the
// text in gray. The canvas's font gives the face; its colour is set here.
void PaintResultCell(TCanvas& canvas, const TRect& rect, std::string_view text);
