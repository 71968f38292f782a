#pragma once

#include <QStringView>

// Character cells as a character terminal counts them: East Asian wide and full-width characters
// (Hangul, Hanja, Kana, full-width forms) take two cells, every other character one. This is
// the width that a double-byte character had in the Korean code page.
bool IsDoubleWidth(char32_t ch);
inline int CharCells(char32_t ch) {
    return IsDoubleWidth(ch) ? 2 : 1;
}

// The code point at index i of text, and the number of UTF-16 units it takes.
struct TCodePoint {
    char32_t Value = 0;
    qsizetype Units = 1;
};
TCodePoint CodePointAt(QStringView text, qsizetype i);

int TextCells(QStringView text);
