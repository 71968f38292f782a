#pragma once

#include "controls/console/qbCrt.h"
#include "tests/TestApp.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <QString>

// The console's font in the main window.
inline TFontSpec ConsoleFont() {
    return TFontSpec::Of("굴림체", 9);
}

// The picture a console should hold, drawn straight onto a canvas at cell positions: text at
// x = column * cell width + 3, y = row * line height + 4.
class TReferencePicture {
public:
    explicit TReferencePicture(const TqbCrt& crt, TColor color = clBlack)
        : FCharWidth(crt.CharWidth()), FLineHeight(crt.LineHeight()),
          FPicture(crt.Buffer().Width(), crt.Buffer().Height(), crt.Buffer().Ratio()) {
        FPicture.Canvas().Font = crt.Font();
        Fill(FPicture, color);
    }

    void Text(int column, int row, const QString& text, TColor ink = clSilver,
              TColor back = clBlack) {
        TCanvas& canvas = FPicture.Canvas();
        canvas.Font.Color = ink;
        canvas.Brush = {back, bsSolid};
        canvas.TextOut(column * FCharWidth + 3, row * FLineHeight + 4, text);
    }

    // A rule from a column to the right end of the last of `columns` cells, less 3 pixels.
    void Rule(int column, int row, int columns, TColor color) {
        TCanvas& canvas = FPicture.Canvas();
        canvas.Pen = {color, psSolid};
        const int y = FLineHeight / 6 + row * FLineHeight + 4;
        canvas.MoveTo(column * FCharWidth + 3, y);
        canvas.LineTo(FCharWidth * columns, y);
    }

    const TBitmap& Picture() const { return FPicture; }

private:
    int FCharWidth;
    int FLineHeight;
    TBitmap FPicture;
};

inline ::testing::AssertionResult ShowsPicture(const TqbCrt& crt, const TReferencePicture& ref) {
    return PixelsAre(crt.Buffer(),
                     [&](int x, int y) { return ref.Picture().Canvas().Pixel(x, y); });
}

// What painting the console shows.
inline ::testing::AssertionResult PaintsPicture(TqbCrt& crt, const TReferencePicture& ref) {
    TBitmap painted;
    painted.Assign(crt.grab().toImage());
    return PixelsAre(painted, [&](int x, int y) { return ref.Picture().Canvas().Pixel(x, y); });
}

// Bounds first, then the main window's font, as the form and its creation handler do: the
// font's (wider-margin) row and column counts hold until the next bounds change.
inline void SetUpConsole(TqbCrt& crt, int width, int height) {
    crt.SetBounds(0, 0, width, height);
    crt.SetFont(ConsoleFont());
}

// A width that leaves exactly `columns` cells after a bounds change.
inline int WidthForColumns(const TqbCrt& crt, int columns) {
    return columns * crt.CharWidth() + 3;
}
