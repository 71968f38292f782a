// How long the window takes to paint every result cell, at one, one and a half and two device
// pixels per pixel: a full grid repaint (a new search, a resize) draws all 255 cells; a result
// that arrives draws one. Named cells in use draw the most text, free cells a DHCP server has
// reserved the most hatch.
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

struct TGrid {
    const char* Name;
    std::string (*Text)(int hostNo);
    TCellMarks Marks;
};

const TGrid Grids[] = {
    {"named cells in use",
     [](int n) { return "*" + std::to_string(n) + ",host" + std::to_string(n) + ".lab"; },
     {}},
    {"free cells a DHCP server reserved",
     [](int n) { return std::to_string(n); },
     {.Dhcp = TDhcpState::Reserved}},
};

double FullGridMilliseconds(TBitmap& cell, const TGrid& grid) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= 255; ++n)
        PaintResultCell(cell.Canvas(), Rect(0, 0, 60, 32), grid.Text(n), grid.Marks);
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
    for (const TGrid& grid : Grids) {
        std::printf("full grid of 255 %s, median of %d rounds\n", grid.Name, rounds);
        for (const double ratio : {1.0, 1.5, 2.0}) {
            TBitmap cell(60, 32, ratio);
            cell.Canvas().Font = TFontSpec::Of(QStringLiteral("MS Sans Serif"), 8);
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i)
                times.push_back(FullGridMilliseconds(cell, grid));
            std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
            std::printf("  ratio %.1f: %6.2f ms (%.3f ms a cell)\n", ratio, times[rounds / 2],
                        times[rounds / 2] / 255);
        }
    }
}
