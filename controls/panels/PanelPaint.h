#pragma once

#include "platform/draw/Canvas.h"

#include <QString>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Border sides, one bit each.
enum TBorder : unsigned { brLeft = 1, brTop = 2, brRight = 4, brBottom = 8 };
using TBorders = unsigned;

struct TPanelCaption {
    QString Text;
    TFontSpec Font;
    TAlignment Alignment = taCenter;
    int CapX = -1; // negative: aligned in the panel, vertically centred; else placed
    int CapY = -1;
};

struct TFlatState {
    int Width = 0;
    int Height = 0;
    TColor Color = clBtnFace;
    TBorders Border = 0;
    TColor BorderColor = clBlack;
    TPanelCaption Caption;
};

// The caption over a transparent background: aligned on one line with "&" as the underline
// prefix, or placed with its top-left at (CapX + 1, CapY + 1) and shown as it is.
void DrawPanelCaption(TCanvas& canvas, int width, int height, const TPanelCaption& caption);

// The fill, the chosen sides one pixel wide (the bottom-right pixel keeps the fill), then the
// caption, on a bitmap of the panel's size.
void PaintFlat(TBitmap& bitmap, const TFlatState& state);
