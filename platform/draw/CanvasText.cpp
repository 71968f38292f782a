// Text output of TCanvas.
#include "platform/draw/Canvas.h"

#include "platform/draw/PixelFace.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// "&x" shows x underlined, "&&" one ampersand; a lone "&" at the end shows nothing.
QString StripPrefixes(const QString& text, std::vector<qsizetype>& underlined) {
    // The recorded positions count in the shown text, not in the input: "A&&B &Cd" becomes "A&B
    // Cd" with position 4 underlined.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            shown += text[i];
            continue;
        }
        // Steps onto the character after the ampersand, so the second of a pair is consumed here
        // and not taken for a new prefix.
        if (++i == text.size())
            break;
        if (text[i] != QLatin1Char('&'))
            underlined.push_back(shown.size());
        shown += text[i];
    }
    return shown;
}

// Control characters take one cell of their own in this program's text; Qt
// gives a line feed no width and expands tabs. A blank of a space's width stands in for them.
QString Printable(const QString& text) {
    // Replacement is one for one, so underline positions found before it still fit.
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return shown;
}

TRect Intersect(const TRect& a, const TRect& b) {
    // Rectangles that do not overlap give one with crossed edges, which the fill loops treat as
    // empty.
    return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
}

// The program's bitmap face draws the design's grid font where it has every character.
bool DrawsPixelFace(const TFontSpec& font, QStringView shown) {
    // Decided for the whole text: one character missing from the face sends all of it to the Qt
    // font. Measuring and drawing both ask here, so widths match the glyphs, and DrawPixelFaceText
    // relies on it because it uses each glyph without a null check.
    return IsPixelFace(font) && PixelFaceHas(shown);
}

} // namespace

int TCanvas::TextWidth(const QString& text) const {
    const QString shown = Printable(text);
    if (DrawsPixelFace(Font, shown))
        return PixelTextWidth(shown);
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(shown);
}

int TCanvas::TextHeight(const QString&) const {
    // The height depends on the font alone, so an empty text is as high as a full one.
    return TextMetrics().tmHeight;
}

void TCanvas::FillClipped(TRect box, const TRect* clip) {
    if (Brush.Style == bsClear)
        return;
    FillRect(clip ? Intersect(box, *clip) : box);
}

void TCanvas::DrawTextLine(int x, int y, const QString& text, const TRect* clip,
                           const std::vector<qsizetype>& underlined) {
    if (FImage.isNull() || text.isEmpty())
        return;
    const QString shown = Printable(text);
    if (DrawsPixelFace(Font, shown)) {
        // Here y is the top of the line; both faces add their ascent to reach the baseline.
        DrawPixelFaceText(x, y + PixelFaceAscent, shown, clip);
        for (const qsizetype i : underlined) {
            // The underline starts after the measured width of the text before it and is one
            // window pixel high. It is filled with the font's colour through FillSpan, as FillRect
            // would use the brush and draw nothing when that is clear.
            const int left = x + TextWidth(text.left(i));
            TRect line = Rect(left, y + PixelFaceAscent + 1, left + TextWidth(text.mid(i, 1)),
                              y + PixelFaceAscent + 2);
            if (clip)
                line = Intersect(line, *clip);
            for (int row = line.Top; row < line.Bottom; ++row)
                FillSpan(row, line.Left, line.Right, ToQRgb(Font.Color));
        }
        return;
    }
    const QFont font = ToQFont(Font);
    const QFontMetrics metrics(font);
    const QColor color(ToQRgb(Font.Color));
    // On an image of a higher ratio the painter works in window pixels and draws the glyphs
    // with the device's pixels.
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The clip also cuts the underlines drawn further down.
    if (clip)
        painter.setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()));
    painter.setFont(font);
    painter.setPen(color);
    const int baseline = y + metrics.ascent();
    painter.drawText(QPoint(x, baseline), shown);
    const int underlineY = baseline + metrics.underlinePos();
    for (const qsizetype i : underlined) {
        const int left = x + TextWidth(text.left(i));
        const int width = TextWidth(text.mid(i, 1));
        painter.fillRect(QRect(left, underlineY, width, 1), color);
    }
}

// The boxes of each glyph at the image's ratio, cut to the clip's device pixels.
void TCanvas::DrawPixelFaceText(int x, int baseline, QStringView text, const TRect* clip) {
    const QRgb ink = ToQRgb(Font.Color);
    const int top = baseline - PixelFaceAscent + PixelFaceCapTop;
    // Without a clip the whole image is the bound. The boxes arrive in device pixels, so the clip
    // is scaled to match.
    const TDeviceBox bounds = clip ? TDeviceBox{ToDevice(clip->Left), ToDevice(clip->Top),
                                                ToDevice(clip->Right), ToDevice(clip->Bottom)}
                                   : TDeviceBox{0, 0, FImage.width(), FImage.height()};
    for (const QChar c : text) {
        const TPixelGlyph* glyph = FindPixelGlyph(c.unicode());
        ForEachPixelGlyphBox(*glyph, x, top, Ratio(), [&](const TDeviceBox& box) {
            for (int row = std::max(box.Top, bounds.Top); row < std::min(box.Bottom, bounds.Bottom);
                 ++row)
                FillDeviceSpan(row, std::max(box.Left, bounds.Left),
                               std::min(box.Right, bounds.Right), ink);
        });
        // The position advances in window pixels with one blank column after the glyph: a width of
        // 5 moves it by 6.
        x += glyph->Width + 1;
    }
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    const int width = TextWidth(text);
    // The background goes first, or it would cover the glyphs.
    FillClipped(Rect(x, y, x + width, y + TextHeight(text)), nullptr);
    DrawTextLine(x, y, text, nullptr);
    MoveTo(x + width, y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
    // The whole rectangle is filled even when the text is empty or narrower.
    FillClipped(rect, nullptr);
    DrawTextLine(x, y, text, &rect);
}

int TCanvas::DrawText(const QString& text, const TRect& rect, unsigned flags) {
    std::vector<qsizetype> underlined;
    // Prefixes are removed before measuring, so the ampersands take no part in the placement.
    const QString shown = (flags & DT_NOPREFIX) ? text : StripPrefixes(text, underlined);
    const int width = TextWidth(shown);
    const int height = TextHeight(shown);
    int x = rect.Left;
    // Centring wins when both flags are set. A text 30 wide in a rectangle 20 wide starts 5 to the
    // left of it, and the clip then trims both ends.
    if (flags & DT_CENTER)
        x = rect.Left + (rect.Width() - width) / 2;
    else if (flags & DT_RIGHT)
        x = rect.Right - width;
    int y = rect.Top;
    // Vertical placement needs DT_SINGLELINE; without it the text stays at the top.
    if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER))
        y = rect.Top + (rect.Height() - height) / 2;
    else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM))
        y = rect.Bottom - height;
    const TRect* clip = (flags & DT_NOCLIP) ? nullptr : &rect;
    // The brush fills the box of the text, not the whole rectangle as TextRect does.
    FillClipped(Rect(x, y, x + width, y + height), clip);
    DrawTextLine(x, y, shown, clip, underlined);
    return height;
}
