/*
 * Keeps pictures as ARGB images cut or padded to the list's size and draws them on canvases of
 * differing pixel ratios. Picture converts the bitmap for every way of adding one; Draw then
 * chooses among the stored results, and GetBitmap goes through Draw. An index is a position in
 * FImages, so an image has to be added before other resolutions can be attached to it.
 */
#include "platform/draw/ImageList.h"

#include <algorithm>
#include <cmath>

// A width or height below 1 becomes 1, so the pictures made at ratio 1 are never empty.
TImageList::TImageList(int width, int height, QObject* owner)
    : QObject(owner), FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {
}

int TImageList::Add(const TBitmap& image) {
    FImages.push_back({Picture(image, 1, nullptr)});
    return Count() - 1;
}

int TImageList::AddMasked(const TBitmap& image, TColor transparentColor) {
    FImages.push_back({Picture(image, 1, &transparentColor)});
    return Count() - 1;
}

void TImageList::AddResolution(int index, const TBitmap& image, TColor transparentColor) {
    // Ratio 1 is refused because the picture from Add or AddMasked already holds that place at the
    // front.
    if (index < 0 || index >= Count() || image.Ratio() <= 1)
        return;
    std::vector<QImage>& pictures = FImages[size_t(index)];
    const QImage picture = Picture(image, image.Ratio(), &transparentColor);
    const auto place = std::find_if(pictures.begin(), pictures.end(), [&](const QImage& p) {
        // Inserting before the first picture of equal or higher ratio keeps the order rising: 1.5
        // put into {1, 2} gives {1, 1.5, 2}. For an equal ratio the newer picture lands in front,
        // where Draw's search meets it first.
        return p.devicePixelRatio() >= picture.devicePixelRatio();
    });
    pictures.insert(place, picture);
}

QImage TImageList::Picture(const TBitmap& image, qreal ratio,
                           const TColor* transparentColor) const {
    // Rounded to the nearest pixel: a width of 25 at ratio 1.5 is 37.5 and gives 38.
    const int width = int(std::lround(FWidth * ratio));
    const int height = int(std::lround(FHeight * ratio));
    QImage picture(width, height, QImage::Format_ARGB32);
    // What the source does not cover is black, as in a fresh bitmap of the list's size.
    picture.fill(qRgb(0, 0, 0));
    const QRgb key = transparentColor ? ToQRgb(*transparentColor) : 0;
    const QImage& source = image.Image();
    for (int y = 0; y < std::min(height, source.height()); ++y)
        for (int x = 0; x < std::min(width, source.width()); ++x) {
            // The source's own alpha is overwritten, so only the key colour can make a pixel
            // transparent.
            const QRgb rgb = source.pixel(x, y) | 0xFF000000;
            picture.setPixel(x, y, transparentColor && rgb == key ? 0 : rgb);
        }
    // AddResolution sorts by this ratio and Draw selects by it, so it must be set before the
    // picture is stored.
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// The picture of the canvas's ratio; else the least one above it, reduced; else the largest,
// enlarged.
void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count())
        return;
    const std::vector<QImage>& pictures = FImages[size_t(index)];
    const auto suits = std::find_if(pictures.begin(), pictures.end(), [&](const QImage& p) {
        return p.devicePixelRatio() >= canvas.Ratio();
    });
    // back() is valid because each image starts with one picture and none is removed singly.
    canvas.DrawPicture(x, y, suits != pictures.end() ? *suits : pictures.back());
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    bitmap.SetSize(0, 0);
    if (index < 0 || index >= Count())
        return;
    // Nothing else here paints the white ground, so the brush is set before the bitmap grows from
    // 0 x 0.
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.SetSize(FWidth, FHeight);
    Draw(bitmap.Canvas(), 0, 0, index);
}
