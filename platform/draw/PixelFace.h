#pragma once

#include <QStringView>

#include <cstdint>

// The program's own bitmap face for the design's 8-point "MS Sans Serif" at one pixel per
// window pixel. Outline faces of that size run characters together when drawn without
// antialiasing (the full stop of "10.77.0.2" merges with its digits); these glyphs are drawn
// for the size, so every character keeps a blank column to the next and a dotted address of
// 13 characters takes 56 pixels.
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
