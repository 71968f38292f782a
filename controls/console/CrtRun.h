#pragma once

#include "platform/draw/Canvas.h"

#include <QString>

// Where a console's rows lie: the first cell's left edge and the first row's top.
constexpr int CrtTextLeft = 3;
constexpr int CrtTextTop = 4;

// One piece of console output as it lies on its row: text from a pixel column, or a horizontal
// rule between two pixel columns.
struct TCrtRun {
    enum class TKind { Text, Rule };
    TKind Kind = TKind::Text;
    int Left = 0;
    int Right = 0; // a rule's end, not covered
    QString Text;
    TFontSpec Font;
    TColor Ink = clSilver;
    TColor Back = clBlack; // behind text
};

// Draws a run on the row whose top is rowTop: text from the row's top, a rule a sixth of the
// row height below it.
void DrawCrtRun(TCanvas& canvas, int rowTop, int lineHeight, const TCrtRun& run);
