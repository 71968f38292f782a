/*
 * Enlarges a bitmap once to a screen's pixel density, then paints text and icons over that copy
 * and puts it on a surface in one draw. The constructor stores the ratio in the image, so the
 * later painters take bitmap coordinates. A separate scan turns the pixels that differ from a key
 * colour into a region.
 */
#include "platform/draw/DevicePicture.h"

#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <vector>

TDevicePicture::TDevicePicture(const TBitmap& bitmap, qreal ratio) {
    if (bitmap.Image().isNull())
        return;
    ratio = std::max<qreal>(ratio, 1);
    // Rounding up keeps a fractional last pixel: 33 pixels at ratio 1.5 give 49.5, so 50 device
    // pixels.
    FImage = bitmap.Image().scaled(int(std::ceil(bitmap.Width() * ratio)),
                                   int(std::ceil(bitmap.Height() * ratio)), Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
    FImage.setDevicePixelRatio(ratio);
}

void TDevicePicture::TextOut(int x, int y, const QString& text, const TFontSpec& font) {
    if (FImage.isNull() || text.isEmpty())
        return;
    const QFont qfont = ToQFont(font);
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(qfont);
    painter.setPen(QColor(ToQRgb(font.Color)));
    // Qt places text by its baseline, so the ascent is added to the top.
    painter.drawText(QPoint(x, y + QFontMetrics(qfont).ascent()), text);
}

void TDevicePicture::DrawIcon(int x, int y, int size, const QIcon& icon) {
    if (FImage.isNull() || icon.isNull())
        return;
    QPainter painter(&FImage);
    icon.paint(&painter, QRect(x, y, size, size));
}

void TDevicePicture::DrawOn(QPaintDevice& device, int x, int y) const {
    if (FImage.isNull())
        return;
    QPainter painter(&device);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(x, y), FImage);
}

QRegion RegionWithoutColor(const TBitmap& bitmap, TColor key) {
    const QImage& image = bitmap.Image();
    const QRgb keyRgb = ToQRgb(key) & 0xFFFFFF;
    // Rows with the same runs are merged into one band, which keeps the region small: only
    // the rows at the corners differ from their neighbours.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandTop = 0;
    // Both QRect corners are inclusive, hence bottom - 1 here and x - 1 in the runs.
    const auto closeBand = [&](int bottom) {
        for (const auto& [left, right] : bandRuns)
            rects.emplace_back(QPoint(left, bandTop), QPoint(right, bottom - 1));
    };
    for (int y = 0; y < image.height(); ++y) {
        runs.clear();
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((row[x] & 0xFFFFFF) == keyRgb) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < image.width() && (row[x] & 0xFFFFFF) != keyRgb)
                ++x;
            runs.emplace_back(left, x - 1);
        }
        // With run 2..5 in rows 0 and 1 and 0..7 in row 2, y = 2 closes a band covering rows 0..1.
        if (y == 0 || runs != bandRuns) {
            closeBand(y);
            bandRuns = runs;
            bandTop = y;
        }
    }
    closeBand(image.height());
    QRegion region;
    // setRects needs rectangles sorted by row, then column, without overlap; the scan order
    // provides that.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
