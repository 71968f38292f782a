#include "platform/draw/KeyRegion.h"

#include <QRegion>

#include <vector>

QRegion RegionWithoutColor(const TBitmap& bitmap, TColor key) {
    const QImage& image = bitmap.Image();
    const QRgb keyRgb = ToQRgb(key) & 0xFFFFFF;
    // Rows with the same runs are merged into one band, which keeps the region small: only
    // the rows at the corners differ from their neighbours.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandTop = 0;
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
        if (y == 0 || runs != bandRuns) {
            closeBand(y);
            bandRuns = runs;
            bandTop = y;
        }
    }
    closeBand(image.height());
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
