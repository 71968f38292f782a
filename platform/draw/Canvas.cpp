/*
 * Draws opaque lines, shapes and copies straight into the rows of a 32-bit QImage, and sizes the
 * bitmap that owns such an image. Lines and shapes become horizontal runs in window pixels;
 * FillSpan scales a run by the image's ratio, and FillDeviceSpan cuts it to the image and writes
 * it, so callers may pass coordinates outside. StretchBlt works in device pixels and bounds its
 * own loops, while a picture being reduced goes through QPainter. A bitmap's canvas holds a
 * reference to the bitmap's image member, so resizing assigns new content to that member and the
 * canvas follows.
 */
#include "platform/draw/Canvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Pixels a rounded corner takes from row d (counted from the nearer horizontal edge). The corner
// is the quarter ellipse through the pixel centres of the outline; a pixel belongs to the shape
// when its centre lies on or inside it.
int CornerInset(int d, int ellipseWidth, int ellipseHeight) {
    // The radii run between pixel centres, hence the half pixel less. For a 5 by 5 ellipse both
    // are 2, and rows 0, 1 and 2 lose 2, 1 and 0 pixels. A size of 0 or 1 leaves no radius and
    // gives a square corner.
    const double ra = ellipseWidth / 2.0 - 0.5;
    const double rb = ellipseHeight / 2.0 - 0.5;
    if (ra <= 0 || rb <= 0)
        return 0;
    const double dy = rb - d;
    if (dy <= 0)
        return 0;
    const double t = 1.0 - (dy / rb) * (dy / rb);
    // The 1e-9 keeps a rounding error just above a whole number from costing one more pixel.
    return std::max(0, int(std::ceil(ra - ra * std::sqrt(std::max(0.0, t)) - 1e-9)));
}

struct TSpan {
    int Left = 0;
    int Right = -1; // inclusive; empty when below Left
};

} // namespace

// ---- pixels and lines

int TCanvas::ToDevice(int v) const {
    // Edges are scaled, not widths, so neighbouring window pixels meet without gap or overlap. At
    // ratio 1.5 the edges 0, 1, 2, 3 become 0, 2, 3, 5, and the pixels are 2, 1 and 2 device
    // pixels wide.
    const qreal ratio = Ratio();
    return ratio == 1 ? v : int(std::lround(v * ratio));
}

TColor TCanvas::Pixel(int x, int y) const {
    // The value for outside has a high byte of 0xFF, which FromQRgb never produces, so it differs
    // from a white pixel.
    if (!FImage.valid(ToDevice(x), ToDevice(y)))
        return 0xFFFFFFFF;
    return FromQRgb(FImage.pixel(ToDevice(x), ToDevice(y)));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    FillSpan(y, x, x + 1, ToQRgb(color));
}

// Window pixels in device pixels: the rows and columns between the scaled edges.
void TCanvas::FillSpan(int y, int left, int right, QRgb rgb) {
    // At ratio 1 the coordinates already are device pixels, so the rounding is skipped.
    if (Ratio() == 1) {
        FillDeviceSpan(y, left, right, rgb);
        return;
    }
    const int deviceLeft = ToDevice(left);
    const int deviceRight = ToDevice(right);
    for (int row = ToDevice(y); row < ToDevice(y + 1); ++row)
        FillDeviceSpan(row, deviceLeft, deviceRight, rgb);
}

// A pixel of alpha 255 replaces the device pixel, one of alpha 0 leaves it, others mix with it.
void TCanvas::BlendDevicePixel(int x, int y, QRgb rgb) {
    if (!FImage.valid(x, y) || qAlpha(rgb) == 0)
        return;
    const int a = qAlpha(rgb);
    const QRgb under = FImage.pixel(x, y);
    // Adding 127 rounds to the nearest value: alpha 128 of 255 over 0 gives 32767 / 255 = 128. At
    // alpha 255 the result is exactly the upper colour.
    const auto mix = [a](int over, int back) { return (over * a + back * (255 - a) + 127) / 255; };
    FillDeviceSpan(y, x, x + 1,
                   qRgb(mix(qRed(rgb), qRed(under)), mix(qGreen(rgb), qGreen(under)),
                        mix(qBlue(rgb), qBlue(under))));
}

void TCanvas::FillDeviceSpan(int y, int left, int right, QRgb rgb) {
    // A null image has height 0, so it is turned away here as well. The rows are written as QRgb,
    // which requires a 32-bit image format.
    if (y < 0 || y >= FImage.height())
        return;
    left = std::max(left, 0);
    right = std::min(right, FImage.width());
    if (left >= right)
        return;
    auto* row = reinterpret_cast<QRgb*>(FImage.scanLine(y));
    std::fill(row + left, row + right, rgb);
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = FPenPos;
    // The pen moves before the early return, so a clear pen or a null image still advances the
    // position.
    FPenPos = {x, y};
    if (Pen.Style == psClear || FImage.isNull())
        return;
    const QRgb rgb = ToQRgb(Pen.Color);
    // A level line is one run. Going left the run shifts by one to keep the start and drop the
    // end: from 5 to 2 it covers 3, 4 and 5.
    if (from.Y == y) {
        if (from.X < x)
            FillSpan(y, from.X, x, rgb);
        else
            FillSpan(y, x + 1, from.X + 1, rgb);
        return;
    }
    // Bresenham; the end point is left out.
    const int dx = std::abs(x - from.X);
    const int dy = -std::abs(y - from.Y);
    const int sx = from.X < x ? 1 : -1;
    const int sy = from.Y < y ? 1 : -1;
    // dx is positive and dy negative, so err holds the balance between both directions and one
    // step may move along both. From (0, 0) to (3, 1) the pixels are (0, 0), (1, 0) and (2, 1).
    int err = dx + dy;
    for (int cx = from.X, cy = from.Y; cx != x || cy != y;) {
        FillSpan(cy, cx, cx + 1, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

// ---- shapes

void TCanvas::FillRect(const TRect& rect) {
    if (Brush.Style == bsClear)
        return;
    const QRgb rgb = ToQRgb(Brush.Color);
    // Rows above the image are skipped and the loop ends at its lower edge, so a huge rectangle
    // costs no more than the visible rows.
    for (int y = std::max(rect.Top, 0); y < rect.Bottom && ToDevice(y) < FImage.height(); ++y)
        FillSpan(y, rect.Left, rect.Right, rgb);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    RoundRect(left, top, right, bottom, 0, 0);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight) {
    const bool outline = Pen.Style != psClear;
    if (!outline) {
        --right;
        --bottom;
    }
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0)
        return;
    // This must follow the size check, because std::clamp requires an upper bound that is not
    // below the lower one.
    ellipseWidth = std::clamp(ellipseWidth, 0, width);
    ellipseHeight = std::clamp(ellipseHeight, 0, height);

    // The columns the shape covers in a row, both ends inclusive. Rows outside the shape give the
    // empty span 0 to -1, which makes the first and last row come out as outline throughout.
    auto span = [&](int row) -> TSpan {
        if (row < 0 || row >= height)
            return {};
        const int inset = CornerInset(std::min(row, height - 1 - row), ellipseWidth, ellipseHeight);
        return {left + inset, right - 1 - inset};
    };
    const QRgb penRgb = ToQRgb(Pen.Color);
    const QRgb brushRgb = ToQRgb(Brush.Color);
    const bool fill = Brush.Style != bsClear;
    for (int row = 0; row < height; ++row) {
        const TSpan here = span(row);
        const int y = top + row;
        if (!outline) {
            if (fill)
                FillSpan(y, here.Left, here.Right + 1, brushRgb);
            continue;
        }
        // A pixel of the shape is outline when a side neighbour lies outside the shape.
        const TSpan above = span(row - 1);
        const TSpan below = span(row + 1);
        // The inner part must lie inside this row's own ends and within both neighbouring rows.
        // With left 0, a size of 6 by 6 and a 5 by 5 ellipse, row 0 spans 2 to 3, row 1 spans 1 to
        // 4 and row 2 spans 0 to 5; row 1 then has 2 to 3 inside and pen at 1 and 4.
        const int innerLeft = std::max({here.Left + 1, above.Left, below.Left});
        const int innerRight = std::min({here.Right - 1, above.Right, below.Right});
        if (innerLeft > innerRight) {
            FillSpan(y, here.Left, here.Right + 1, penRgb);
            continue;
        }
        FillSpan(y, here.Left, innerLeft, penRgb);
        FillSpan(y, innerRight + 1, here.Right + 1, penRgb);
        if (fill)
            FillSpan(y, innerLeft, innerRight + 1, brushRgb);
    }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2)
        return;
    if (Brush.Style != bsClear) {
        // Even-odd fill of the pixels whose position lies inside, top and left edges included.
        const auto [minIt, maxIt] = std::minmax_element(
            points.begin(), points.end(), [](TPoint a, TPoint b) { return a.Y < b.Y; });
        const QRgb rgb = ToQRgb(Brush.Color);
        std::vector<double> crossings;
        for (int y = minIt->Y; y < maxIt->Y; ++y) {
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                const TPoint a = points[i];
                const TPoint b = points[(i + 1) % points.size()];
                // An edge owns its upper end but not its lower one, so a corner passed downwards
                // counts once and the crossings of a row come in pairs. Level edges never match,
                // which also keeps the division below from dividing by zero.
                if ((a.Y <= y && y < b.Y) || (b.Y <= y && y < a.Y))
                    crossings.push_back(a.X + double(y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
            std::sort(crossings.begin(), crossings.end());
            // Rounding both crossings up takes the pixels from the first up to, but not including,
            // the second: 1.5 and 4 give pixels 2 and 3.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                FillSpan(y, int(std::ceil(crossings[i])), int(std::ceil(crossings[i + 1])), rgb);
        }
    }
    // Starting at the last point closes the outline. Each LineTo leaves out its end, which the
    // next edge covers as its start. The caller's pen position is put back afterwards.
    const TPoint saved = FPenPos;
    MoveTo(points.back().X, points.back().Y);
    for (const TPoint p : points)
        LineTo(p.X, p.Y);
    FPenPos = saved;
}

// ---- copies

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    BitBlt(x, y, bitmap.Width(), bitmap.Height(), bitmap.Canvas(), 0, 0);
}

void TCanvas::DrawPicture(int x, int y, const QImage& picture) {
    if (FImage.isNull() || picture.isNull())
        return;
    const qreal ratio = Ratio();
    // The size in device pixels of this canvas. A picture 32 pixels wide at ratio 1 becomes 64
    // wide on a canvas of ratio 2.
    const int width = int(std::lround(picture.width() * ratio / picture.devicePixelRatio()));
    const int height = int(std::lround(picture.height() * ratio / picture.devicePixelRatio()));
    if (picture.width() < width || picture.height() < height ||
        picture.size() == QSize(width, height)) {
        // Unpremultiplied, so each pixel reads as its colour and its alpha.
        const QImage scaled =
            (picture.size() == QSize(width, height)
                 ? picture
                 : picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                .convertToFormat(QImage::Format_ARGB32);
        const int left = ToDevice(x);
        const int top = ToDevice(y);
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                BlendDevicePixel(left + i, top + j, scaled.pixel(i, j));
        return;
    }
    // Premultiplied, transparent pixels carry no colour, so averaging does not bleed their hidden
    // colour into the edges.
    QImage reduced = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the painter takes the picture's size in window pixels, matching the
    // position given to it.
    reduced.setDevicePixelRatio(ratio);
    QPainter painter(&FImage);
    painter.drawImage(QPoint(x, y), reduced);
}

void TCanvas::BitBlt(int x, int y, int width, int height, const TCanvas& source, int sourceX,
                     int sourceY) {
    StretchBlt(Rect(x, y, x + width, y + height), source,
               Rect(sourceX, sourceY, sourceX + width, sourceY + height));
}

// In device pixels of both images, so a source of the destination's ratio is copied pixel for
// pixel and one of another ratio is scaled to it.
void TCanvas::StretchBlt(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (dest.IsEmpty() || sourceRect.IsEmpty() || FImage.isNull() || source.FImage.isNull())
        return;
    // A snapshot of the source: writing to our image then detaches it when both are one image.
    const QImage from = source.FImage;
    const int left = ToDevice(dest.Left);
    const int top = ToDevice(dest.Top);
    const int w = ToDevice(dest.Right) - left;
    const int h = ToDevice(dest.Bottom) - top;
    const int sourceLeft = source.ToDevice(sourceRect.Left);
    const int sourceTop = source.ToDevice(sourceRect.Top);
    const int sourceWidth = source.ToDevice(sourceRect.Right) - sourceLeft;
    const int sourceHeight = source.ToDevice(sourceRect.Bottom) - sourceTop;
    for (int j = std::max(0, -top); j < h && top + j < FImage.height(); ++j) {
        // Samples at the centre of the destination pixel: 4 rows reduced to 2 read rows 1 and 3,
        // and equal sizes read row j itself. The 64-bit product avoids overflow, and h is above 0
        // whenever the loop runs.
        const int sy = sourceTop + int((2LL * j + 1) * sourceHeight / (2LL * h));
        if (sy < 0 || sy >= from.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(FImage.scanLine(top + j));
        for (int i = std::max(0, -left); i < w && left + i < FImage.width(); ++i) {
            const int sx = sourceLeft + int((2LL * i + 1) * sourceWidth / (2LL * w));
            // Destination pixels whose source lies outside its image keep what they had.
            if (sx >= 0 && sx < from.width())
                out[left + i] = in[sx];
        }
    }
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    // Equal sizes need no separate path, since the sampling then steps one source pixel for each
    // destination pixel.
    StretchBlt(dest, source, sourceRect);
}

// ---- bitmap

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight &&
        (FImage.isNull() || FImage.devicePixelRatio() == FRatio))
        return;
    QImage resized;
    // With a side of 0 the image stays null but both sides are remembered, so setting the width to
    // 10 and then the height to 5 on an empty bitmap ends at 10 by 5.
    if (width > 0 && height > 0) {
        resized = QImage(int(std::lround(width * FRatio)), int(std::lround(height * FRatio)),
                         QImage::Format_RGB32);
        resized.setDevicePixelRatio(FRatio);
        resized.fill(ToQRgb(FCanvas.Brush.Color));
        // Pixels are carried over at an unchanged ratio; at another one they would show at the
        // wrong size.
        if (FImage.devicePixelRatio() == FRatio) {
            const int keepWidth = std::min(resized.width(), FImage.width());
            for (int y = 0; y < std::min(resized.height(), FImage.height()); ++y)
                std::memcpy(resized.scanLine(y), FImage.constScanLine(y), keepWidth * sizeof(QRgb));
        }
    }
    FImage = resized;
    FWidth = width;
    FHeight = height;
}

void TBitmap::SetRatio(qreal ratio) {
    ratio = std::max<qreal>(ratio, 1);
    if (ratio == FRatio)
        return;
    FRatio = ratio;
    FImage = QImage();
    // The sides are zeroed because SetSize returns early when the size is unchanged and the image
    // is null, which would leave the bitmap without an image.
    const int width = std::exchange(FWidth, 0);
    const int height = std::exchange(FHeight, 0);
    SetSize(width, height);
}

void TBitmap::Assign(const QImage& image) {
    // The canvas reads and writes rows as QRgb, so other formats are converted first. The sides
    // follow from the ratio: 64 pixels at ratio 2 make a width of 32.
    FImage = image.convertToFormat(QImage::Format_RGB32);
    FRatio = image.isNull() ? 1 : image.devicePixelRatio();
    FWidth = int(std::lround(FImage.width() / FRatio));
    FHeight = int(std::lround(FImage.height() / FRatio));
}

void DrawBitmapOn(QPaintDevice& device, int x, int y, const TBitmap& bitmap) {
    if (bitmap.Image().isNull())
        return;
    // The painter uses the image's own ratio, so the bitmap covers its size in window pixels. No
    // other painter may be active on the device.
    QPainter painter(&device);
    painter.drawImage(x, y, bitmap.Image());
}

void DrawBitmapOn(QPaintDevice& device, int x, int y, const TBitmap& bitmap,
                  const QRegion& within) {
    if (bitmap.Image().isNull())
        return;
    QPainter painter(&device);
    // The region is in the device's coordinates, not relative to the bitmap's corner.
    painter.setClipRegion(within);
    painter.drawImage(x, y, bitmap.Image());
}
