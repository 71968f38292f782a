/*
 * Paints a window frame and a caption strip from one skin bitmap, in which the four corner pieces
 * are stacked in a column with the caption's pixel column just right of them. The frame is built
 * by stretching edges first and copying corners over them. The strip is built back to front:
 * stretched background, then text, then icon. CaptionLimit turns the strip's width into a cell
 * count, and FitCaption shortens the text to it.
 */
#include "controls/forms/GrayDialogPaint.h"

#include "platform/draw/TextCells.h"

namespace {

// Pieces of the skin, by their top-left corner in it.
constexpr TPoint TopLeftCorner{48, 0};
constexpr TPoint BottomLeftCorner{48, 5};
constexpr TPoint TopRightCorner{48, 9};
constexpr TPoint BottomRightCorner{48, 14};
constexpr int CornerWidth = 5;
constexpr int CornerHeight = 4;
constexpr int EdgeWidth = 3;
constexpr int CaptionColumn = 53;

TRect Sized(int left, int top, int width, int height) {
    return Rect(left, top, left + width, top + height);
}

} // namespace

void PaintGrayFrame(TCanvas& canvas, const TBitmap& skin, int width, int height) {
    const TCanvas& from = skin.Canvas();
    // The edge patterns are the corner pieces' outermost rows and columns.
    canvas.StretchBlt(Sized(0, 0, width, EdgeWidth), from, Sized(52, 0, 1, EdgeWidth));
    // Rows 15 to 17 are the lower three of the bottom-right corner piece, which starts at row 14.
    canvas.StretchBlt(Sized(0, height - EdgeWidth, width, EdgeWidth), from,
                      Sized(48, 15, 1, EdgeWidth));
    canvas.StretchBlt(Sized(0, 0, EdgeWidth, height), from, Sized(48, 5, EdgeWidth, 1));
    // Columns 50 to 52 are the right three of the same piece, taken from its top row.
    canvas.StretchBlt(Sized(width - EdgeWidth, 0, EdgeWidth, height), from,
                      Sized(50, 14, EdgeWidth, 1));
    const int right = width - CornerWidth;
    const int bottom = height - CornerHeight;
    canvas.BitBlt(0, 0, CornerWidth, CornerHeight, from, TopLeftCorner.X, TopLeftCorner.Y);
    canvas.BitBlt(right, 0, CornerWidth, CornerHeight, from, TopRightCorner.X, TopRightCorner.Y);
    canvas.BitBlt(0, bottom, CornerWidth, CornerHeight, from, BottomLeftCorner.X,
                  BottomLeftCorner.Y);
    canvas.BitBlt(right, bottom, CornerWidth, CornerHeight, from, BottomRightCorner.X,
                  BottomRightCorner.Y);
}

int CaptionLimit(int stripWidth, int mWidth) {
    // A 200-pixel strip with an M of 6 gives (200 - 20) / 6 = 30. The lower bound of 1 keeps a
    // zero width from dividing by zero.
    return (stripWidth - CaptionTextLeft) / std::max(mWidth, 1);
}

QString FitCaption(const QString& caption, int limit) {
    if (TextCells(caption) <= limit)
        return caption;
    // With limit 10, seven double-width characters need 14, so keep is 6: three characters and the
    // dots, 9 cells in all.
    const int keep = limit - 4;
    const QString dots = QStringLiteral("...");
    if (keep < 1)
        return dots;
    // Whole characters only: a two-byte character whose lead byte would be the last kept byte
    // is left out with it.
    int bytes = 0;
    qsizetype end = 0;
    while (end < caption.size()) {
        const TCodePoint ch = CodePointAt(caption, end);
        if (bytes + CharCells(ch.Value) > keep)
            break;
        bytes += CharCells(ch.Value);
        // The position advances in UTF-16 units while the budget counts cells, so a surrogate pair
        // is never split.
        end += ch.Units;
    }
    return caption.left(end) + dots;
}

void PaintCaptionStrip(TBitmap& picture, const TBitmap& skin, const TCaptionStrip& strip) {
    picture.SetRatio(strip.DevicePixelRatio);
    picture.SetSize(strip.Width, skin.Height());
    TCanvas& canvas = picture.Canvas();
    canvas.StretchBlt(Rect(0, 0, strip.Width, skin.Height()), skin.Canvas(),
                      Sized(CaptionColumn, 0, 1, skin.Height()));
    canvas.Font = strip.Font;
    // The M is measured with the font set just above, so the limit follows the strip's own font.
    const int limit = CaptionLimit(strip.Width, canvas.TextWidth(QStringLiteral("M")));
    canvas.Font.Color = strip.Active ? CaptionActiveColor : CaptionInactiveColor;
    // A clear brush lets the stretched skin show between the letters.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(CaptionTextLeft, CaptionTextTop, FitCaption(strip.Caption, limit));
    if (!strip.Icon.isNull())
        canvas.DrawPicture(
            CaptionIconLeft, CaptionIconTop,
            strip.Icon.pixmap(QSize(CaptionIconSize, CaptionIconSize), picture.Ratio()).toImage());
}
