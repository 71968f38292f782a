#pragma once

#include "platform/draw/Canvas.h"

#include <QString>

#include <functional>

class TqbGradiColors;

// Everything a gradient button's picture depends on besides its colour set, worked out once per
// paint.
struct TGradiButtonState {
    int Width = 0;
    int Height = 0;
    TColor Color = clBtnFace; // under the face: only the corners outside the outline show it
    TFontSpec Font;
    QString Caption;
    int CapX = -1; // negative: centred caption
    int CapY = -1;
    bool Enabled = true;
    bool Pressed = false; // held down by the mouse or the space bar
    bool Selected = false;
    bool MouseIn = false;
    bool Marked = false;
    bool Grayed = false;
    bool Focused = false; // has the keyboard focus: a dotted frame inside the outline
    bool VerticalGradi = false;
    // An image list is assigned (whatever the index); a pressed caption then stays in place.
    bool HasImages = false;
    int IconX = 5;
    int IconY = 5;
    // Draws the icon with its top-left at the point, in its normal appearance; empty: no icon.
    std::function<void(TCanvas& canvas, int x, int y)> DrawIcon;
};

enum class TGradiLook { Normal, Pressed, Selected, Disabled };

// First match wins: disabled, pressed, selected, normal.
TGradiLook ChooseGradiLook(const TGradiButtonState& state);

// The whole picture of a gradient button, on a bitmap of the button's size.
void PaintGradiButton(TBitmap& bitmap, const TqbGradiColors& colors,
                      const TGradiButtonState& state);

// The gradient face from begin to end colour and its frame (outline, highlight, shadow).
void DrawGradient(TCanvas& canvas, const TqbGradiColors& colors, const TGradiButtonState& state,
                  TColor beginColor, TColor endColor);

// Truncates toward zero, then keeps to 0..255.
int ClampChannel(float value);

// Every pixel becomes (12 blue + 64 green + 32 red) / 170 in all three channels; the weights add
// up to 108, so the grey is darker than the colour's brightness.
void GrayBitmap(TBitmap& bitmap);
