#pragma once

#include "platform/draw/Canvas.h"

#include <QImage>
#include <QObject>

#include <vector>

// Pictures of one fixed size, addressed by index. Controls that show pictures of a list hold a
// reference to it, not ownership; a list tells them it goes away through QObject::destroyed.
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

    // Draws the image with its top-left at (x, y), leaving its transparent pixels alone; an
    // index that names no image draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    // Sets the bitmap to the list's image size, white, and draws the image on it; an index that
    // names no image leaves the bitmap empty.
    void GetBitmap(int index, TBitmap& bitmap) const;

private:
    int AddImage(const TBitmap& image, const TColor* transparentColor);

    int FWidth;
    int FHeight;
    // Transparent pixels have alpha 0, the others alpha 255.
    std::vector<QImage> FImages;
};
