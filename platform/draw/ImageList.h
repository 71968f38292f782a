#pragma once

#include "platform/draw/Canvas.h"

#include <QImage>
#include <QObject>

#include <vector>

// Pictures of one fixed size, addressed by index. Controls that show pictures of a list hold a
// reference to it, not ownership; a list tells them it goes away through QObject::destroyed.
// An image may have pictures at several device pixel ratios; a canvas gets the one that suits
// its own.
class TImageList : public QObject {
    Q_OBJECT

public:
    TImageList(int width, int height, QObject* owner = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    void Clear() { FImages.clear(); }

    // The top-left Width x Height of the picture, every pixel drawn; the index of the new image.
    int Add(const TBitmap& image);
    // As Add, but the pixels of the given colour are transparent when the image is drawn.
    int AddMasked(const TBitmap& image, TColor transparentColor);
    // A picture of an image at the bitmap's device pixel ratio (a 64 x 64 picture of ratio 2
    // for a list of 32 x 32), its pixels of the given colour transparent.
    void AddResolution(int index, const TBitmap& image, TColor transparentColor);

    // Draws the image with its top-left at (x, y), leaving its transparent pixels alone; an
    // index that names no image draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    // Sets the bitmap to the list's image size, white, and draws the image on it; an index that
    // names no image leaves the bitmap empty.
    void GetBitmap(int index, TBitmap& bitmap) const;

private:
    QImage Picture(const TBitmap& image, qreal ratio, const TColor* transparentColor) const;

    int FWidth;
    int FHeight;
    // By index, the pictures in rising ratio, the first of ratio 1. Transparent pixels have
    // alpha 0, the others alpha 255.
    std::vector<std::vector<QImage>> FImages;
};
