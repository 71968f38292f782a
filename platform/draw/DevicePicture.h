#pragma once

#include "platform/draw/Canvas.h"

#include <QImage>

class QIcon;
class QPaintDevice;
class QRegion;

// A bitmap at a screen's resolution: each of its pixels becomes ratio x ratio device pixels,
// without smoothing, so that a picture stays sharp at twice the size; text and icons drawn on
// it afterwards use the device pixels. Coordinates stay those of the bitmap.
class TDevicePicture {
public:
    TDevicePicture(const TBitmap& bitmap, qreal ratio);

    // The text's top-left at (x, y), in the font's colour, without antialiasing.
    void TextOut(int x, int y, const QString& text, const TFontSpec& font);
    void DrawIcon(int x, int y, int size, const QIcon& icon);

    const QImage& Image() const { return FImage; }
    // One copy onto a window's surface, with the picture's top-left at (x, y).
    void DrawOn(QPaintDevice& device, int x, int y) const;

private:
    QImage FImage;
};

// The pixels of the bitmap that are not of the key colour, as a region in its coordinates.
QRegion RegionWithoutColor(const TBitmap& bitmap, TColor key);
