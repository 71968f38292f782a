#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// The device pixel ratio a window of size window pixels draws at on a screen of available
// device pixels: the screen's own ratio where the whole window fits at it, else the largest of
// 2, 1.75, 1.5, 1.25 and 1 below it that fits, else 1.
double FittingRatio(QSize available, QSize window, double screenRatio);

// What a screen has and what the window wants on it.
struct TScreenRatio {
    QString Name;
    double Current = 1; // its device pixel ratio now
    double Wanted = 1;
};
// The value of QT_SCREEN_SCALE_FACTORS that gives each screen, in Qt's order, its wanted
// ratio under the global factor of QT_SCALE_FACTOR; none when every screen has it already.
// Qt files a factor under the screen's name, so screens of one name (the X screens of one
// server) all get the smallest of theirs.
std::optional<QString> ScreenFactorsFor(const std::vector<TScreenRatio>& screens,
                                        double globalFactor);

// Where a window of size goes on a screen's available area: at wanted where the whole window
// lies inside it there, else centred on it; a window larger than the area keeps its top-left
// corner, and so its caption, inside it.
QPoint PlaceWithin(const QRect& available, QSize size, std::optional<QPoint> wanted);
