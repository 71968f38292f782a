#pragma once

#include "platform/draw/Color.h"
#include "platform/draw/Fonts.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <vector>

class QPaintDevice;
class QPainter;
class TBitmap;

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A rectangle as the drawing operations take it: Right and Bottom lie just outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

// Pens are always one pixel wide.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// DrawText flags; the values are part of the stored designs, so they are fixed.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_NOPREFIX = 0x800;

// Drawing on an image by this program's pixel rules:
// - a line from MoveTo to LineTo covers its start but not its end point;
// - Rectangle, RoundRect and FillRect cover Left..Right-1 and Top..Bottom-1; with a clear pen
//   the shape loses one more pixel at the right and bottom;
// - text is drawn without antialiasing, with its top-left at the given point, over a box of its
//   advance width and the font's height filled with the brush unless the brush is clear;
// - a copy within one image behaves as if the whole source were read first.
// Coordinates are window pixels. An image of a device pixel ratio above 1 (a screen's
// resolution) holds more pixels than that: window pixel (x, y) covers the device pixels from
// round(x * ratio) to round((x + 1) * ratio), so shapes keep their window pixels, scaled, while
// text is drawn with the device's own pixels.
class TCanvas {
public:
    explicit TCanvas(QImage& image) : FImage(image) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFontSpec Font;

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y) { FPenPos = {x, y}; }
    void LineTo(int x, int y);

    // Device pixels per window pixel, 1 unless the image says otherwise.
    qreal Ratio() const { return FImage.devicePixelRatio(); }
    // A window coordinate in device pixels.
    int ToDevice(int v) const;

    // The top-left device pixel of a window pixel; 0xFFFFFFFF outside the image.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void FillRect(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Polygon(const std::vector<TPoint>& points);

    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    TTextMetric TextMetrics() const { return GetTextMetrics(Font); }
    // Moves the pen position to the end of the text, so the next TextOut continues it.
    void TextOut(int x, int y, const QString& text);
    // Text clipped to rect; a solid brush fills the whole rect first.
    void TextRect(const TRect& rect, int x, int y, const QString& text);
    // One line placed in rect by the DT_ flags; "&" marks the next character as underlined and
    // "&&" shows one ampersand unless DT_NOPREFIX is given. Returns the text height.
    int DrawText(const QString& text, const TRect& rect, unsigned flags);

    void Draw(int x, int y, const TBitmap& bitmap);
    // A picture with alpha, its top-left at (x, y), its size in window pixels given by its own
    // device pixel ratio. At the canvas's ratio every pixel that is not transparent is copied;
    // a picture of fewer device pixels is enlarged by whole pixels, so it stays sharp; one of
    // more is reduced smoothly.
    void DrawPicture(int x, int y, const QImage& picture);
    void BitBlt(int x, int y, int width, int height, const TCanvas& source, int sourceX,
                int sourceY);
    // Nearest-pixel scaling; an empty source or destination draws nothing.
    void StretchBlt(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // BitBlt when the sizes match, StretchBlt otherwise.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

private:
    void FillSpan(int y, int left, int right, QRgb rgb);
    void FillDeviceSpan(int y, int left, int right, QRgb rgb);
    void BlendDevicePixel(int x, int y, QRgb rgb);
    void DrawPixelFaceText(int x, int baseline, QStringView text, const TRect* clip);
    void FillClipped(TRect box, const TRect* clip);
    void DrawTextLine(int x, int y, const QString& text, const TRect* clip,
                      const std::vector<qsizetype>& underlined = {});

    QImage& FImage;
    TPoint FPenPos;
};

// An off-screen picture with its canvas; pixels are 32-bit RGB. Its size is in window pixels;
// at a device pixel ratio above 1 its image holds that many more pixels.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, qreal ratio = 1) : FRatio(std::max<qreal>(ratio, 1)) {
        SetSize(width, height);
    }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The picture stays at the top-left; added area takes the canvas's brush colour.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    qreal Ratio() const { return FRatio; }
    // A new ratio starts the picture again, in the canvas's brush colour.
    void SetRatio(qreal ratio);
    // The image's pixels, at the image's own device pixel ratio.
    void Assign(const QImage& image);

    TCanvas& Canvas() { return FCanvas; }
    const TCanvas& Canvas() const { return FCanvas; }
    const QImage& Image() const { return FImage; }
    // Direct access to the pixel rows, for whole-picture filters.
    QImage& Image() { return FImage; }

private:
    // The image is null while either side is 0; the sides are kept apart for that case.
    int FWidth = 0;
    int FHeight = 0;
    qreal FRatio = 1;
    QImage FImage;
    TCanvas FCanvas{FImage};
};

// Copies a bitmap onto a paint device (a window's surface) at (x, y) in one block; a bitmap of
// the device's ratio is copied pixel for pixel.
void DrawBitmapOn(QPaintDevice& device, int x, int y, const TBitmap& bitmap);
// The same, only within a region of the device: what lies outside keeps its pixels.
void DrawBitmapOn(QPaintDevice& device, int x, int y, const TBitmap& bitmap, const QRegion& within);
