#pragma once

#include <QStringView>

// Character cells as the Korean console counts them: one cell per byte of the character in the
// Korean code page (CP949), so every character that code page stores in two bytes takes two
// cells — Hangul and Hanja, but also box drawing, Greek, circled digits, arrows and the euro
// sign, as a Korean console font draws them. A character outside the code page goes by its
// East Asian width: wide and full-width characters take two cells, every other one.
int CharCells(char32_t ch);

// East Asian Width W or F (Hangul, Hanja, Kana, full-width forms, emoji).
bool IsDoubleWidth(char32_t ch);

// The code point at index i of text, and the number of UTF-16 units it takes.
struct TCodePoint {
    char32_t Value = 0;
    qsizetype Units = 1;
};
TCodePoint CodePointAt(QStringView text, qsizetype i);

int TextCells(QStringView text);
