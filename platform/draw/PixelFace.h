#pragma once

#include <QStringView>

#include <cstdint>
#include <functional>

// The program's own bitmap face for the design's 8-point "MS Sans Serif". Outline faces of that
// size run characters together when drawn without antialiasing (the full stop of "10.77.0.2" merges
// with its digits); these glyphs are drawn for the size, so every character keeps a blank column to
// the next and a dotted address of 13 characters takes 56 pixels.
struct TPixelGlyph {
    int Width = 0;              // ink columns; the advance is one more
    std::uint8_t Rows[10] = {}; // from the cap line down; bit 7 is the leftmost column
};

// Rows above the baseline and below it; the glyph rows start at the cap line, 8 rows above the
// baseline.
constexpr int PixelFaceAscent = 11;
constexpr int PixelFaceDescent = 2;
constexpr int PixelFaceCapTop = PixelFaceAscent - 8;

// The glyph of a character, null when the face has none (it has printable ASCII only).
const TPixelGlyph* FindPixelGlyph(char32_t ch);

// Whether every character of the text has a glyph.
bool PixelFaceHas(QStringView text);
// The sum of the characters' advances.
int PixelTextWidth(QStringView text);

// A rectangle of device pixels; Right and Bottom lie just outside.
struct TDeviceBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TDeviceBox&) const = default;
};

// The glyph drawn for a screen of ratio device pixels per window pixel, its left column at
// window x and its cap line at window top: boxes that together cover its ink, window pixel v
// beginning at device pixel round(v * ratio). Enlarging each pixel alone would give a stem one
// device column here and two there; instead every stroke one pixel thick is round(ratio) device
// pixels thick, longer strokes keep their scaled length, and each blank pixel keeps at least one
// device pixel, so the text is as even at every ratio as at one.
void ForEachPixelGlyphBox(const TPixelGlyph& glyph, int x, int top, double ratio,
                          const std::function<void(const TDeviceBox&)>& box);
