/*
 * Does the arithmetic that fits a window to its screens. FittingRatio picks a scale for one
 * screen, ScreenFactorsFor turns the wanted scales into one setting for Qt, and PlaceWithin finds
 * the window's position. The functions keep no state and depend on their arguments alone.
 */
#include "platform/ui/ScreenFit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool Fits(QSize available, QSize window, double ratio) {
    return std::lround(window.width() * ratio) <= available.width() &&
           std::lround(window.height() * ratio) <= available.height();
}

} // namespace

double FittingRatio(QSize available, QSize window, double screenRatio) {
    if (Fits(available, window, screenRatio))
        return screenRatio;
    // The first fit is the largest. A 1000 by 600 window on 1920 by 1040 at ratio 2 fails at 2000
    // and at 1.75 (height 1050), and gets 1.5.
    for (const double ratio : {2.0, 1.75, 1.5, 1.25})
        if (ratio < screenRatio && Fits(available, window, ratio))
            return ratio;
    return 1;
}

std::optional<QString> ScreenFactorsFor(const std::vector<TScreenRatio>& screens,
                                        double globalFactor) {
    if (std::all_of(screens.begin(), screens.end(),
                    [](const TScreenRatio& screen) { return screen.Wanted == screen.Current; }))
        return std::nullopt;
    QStringList factors;
    for (const TScreenRatio& screen : screens) {
        double wanted = screen.Wanted;
        for (const TScreenRatio& other : screens)
            if (other.Name == screen.Name)
                wanted = std::min(wanted, other.Wanted);
        // Qt multiplies the two and reads a ratio a hair below the wanted one as the next
        // smaller in its fixed point: the factor is rounded up to reach it.
        double factor = wanted / globalFactor;
        while (factor * globalFactor < wanted)
            factor = std::nextafter(factor, 2 * factor);
        // Seventeen significant digits carry a double through text unchanged, so the rounding up
        // above survives.
        factors << QString::number(factor, 'g', 17);
    }
    return factors.join(';');
}

QPoint PlaceWithin(const QRect& available, QSize size, std::optional<QPoint> wanted) {
    if (wanted && available.contains(QRect(*wanted, size)))
        return *wanted;
    const QPoint centred = available.center() - QRect(QPoint(), size).center();
    // The outer max wins for an oversized window: width 1200 on an area from 0 to 999 centres at
    // -100, is limited to -200, and ends at 0.
    return {
        std::max(available.left(), std::min(centred.x(), available.right() + 1 - size.width())),
        std::max(available.top(), std::min(centred.y(), available.bottom() + 1 - size.height()))};
}
