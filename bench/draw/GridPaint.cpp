// How long the window takes to paint every result cell, at one, one and a half and two device
// pixels per pixel: a full grid repaint (a new search, a resize) draws all 255 cells; a result
// that arrives draws one.
//   grid-paint [ROUNDS]     the median of ROUNDS full grids (default 31), per ratio
#include "main_window/ResultCellPaint.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every cell in use with a name on its second line, the most text a cell draws.
double FullGridMilliseconds(TBitmap& cell) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= 255; ++n)
        PaintResultCell(cell.Canvas(), Rect(0, 0, 60, 32),
                        "*" + std::to_string(n) + ",host" + std::to_string(n) + ".lab");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the cells are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    std::printf("full grid of 255 named cells, median of %d rounds\n", rounds);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        TBitmap cell(60, 32, ratio);
        cell.Canvas().Font = TFontSpec::Of(QStringLiteral("MS Sans Serif"), 8);
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i)
            times.push_back(FullGridMilliseconds(cell));
        std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
        std::printf("  ratio %.1f: %6.2f ms (%.3f ms a cell)\n", ratio, times[rounds / 2],
                    times[rounds / 2] / 255);
    }
}
