#pragma once

#include "platform/draw/Color.h"

#include <QFont>
#include <QString>
#include <QStringList>

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontStyles&) const = default;
};

// A font as the controls describe it. Sizes are fixed at 96 pixels per inch, whatever the
// screen says, so that every display draws the same pixels.
struct TFontSpec {
    QString Name = QStringLiteral("MS Sans Serif");
    // Pixels. Negative: the character height without internal leading (the em);
    // positive: the cell height, ascent plus descent.
    int Height = -11;
    TFontStyles Style;
    TColor Color = clWindowText;

    // A face at a point size, as the forms give their fonts.
    static TFontSpec Of(const QString& name, int points, TFontStyles style = {});

    // Points at 96 pixels per inch, rounded half away from zero.
    int Size() const;
    void SetSize(int points);
    bool operator==(const TFontSpec&) const = default;
};

struct TTextMetric {
    int tmHeight = 0; // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
    int tmExternalLeading = 0;
};

// The faces that stand in for a design face name, best first; a name not in
// the table is kept, with a Korean face behind it.
QStringList SubstituteFaces(const QString& faceName);

// The Qt font for a font description: substituted faces, pixel size, no antialiasing, no kerning.
QFont ToQFont(const TFontSpec& fontSpec);

// Whether a font description is the one the program's own pixel face (PixelFace.h) is drawn
// for.
bool IsPixelFace(const TFontSpec& fontSpec);

TTextMetric GetTextMetrics(const TFontSpec& fontSpec);

// The description of a Qt font (a desktop's font setting): its face and style, its size at 96
// pixels per inch.
TFontSpec FontSpecOf(const QFont& font);
