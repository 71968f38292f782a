#include "platform/draw/ImageList.h"

#include <algorithm>

TImageList::TImageList(int width, int height, QObject* owner)
    : QObject(owner), FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {
}

int TImageList::Add(const TBitmap& image) {
    return AddImage(image, nullptr);
}

int TImageList::AddMasked(const TBitmap& image, TColor transparentColor) {
    return AddImage(image, &transparentColor);
}

int TImageList::AddImage(const TBitmap& image, const TColor* transparentColor) {
    QImage picture(FWidth, FHeight, QImage::Format_ARGB32);
    // What the source does not cover is black, as in a fresh bitmap of the list's size.
    picture.fill(qRgb(0, 0, 0));
    const QRgb key = transparentColor ? ToQRgb(*transparentColor) : 0;
    for (int y = 0; y < std::min(FHeight, image.Height()); ++y)
        for (int x = 0; x < std::min(FWidth, image.Width()); ++x) {
            const QRgb rgb = image.Image().pixel(x, y) | 0xFF000000;
            picture.setPixel(x, y, transparentColor && rgb == key ? 0 : rgb);
        }
    FImages.push_back(picture);
    return Count() - 1;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count())
        return;
    const QImage& picture = FImages[size_t(index)];
    for (int j = 0; j < FHeight; ++j)
        for (int i = 0; i < FWidth; ++i) {
            const QRgb rgb = picture.pixel(i, j);
            if (qAlpha(rgb) != 0)
                canvas.SetPixel(x + i, y + j, FromQRgb(rgb));
        }
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    bitmap.SetSize(0, 0);
    if (index < 0 || index >= Count())
        return;
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.SetSize(FWidth, FHeight);
    Draw(bitmap.Canvas(), 0, 0, index);
}
