#pragma once

#include "platform/draw/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

// Compares every pixel of a bitmap with the colour a rule expects there; on failure it names
// the number of wrong pixels and the first few.
inline ::testing::AssertionResult PixelsAre(const TBitmap& bitmap,
                                            const std::function<TColor(int x, int y)>& expected) {
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor want = expected(x, y);
            const TColor got = bitmap.Canvas().Pixel(x, y);
            if (want == got)
                continue;
            if (++wrong <= 5)
                first << " (" << x << "," << y << ") is " << std::hex << got << " not " << want
                      << std::dec;
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " wrong pixels:" << first.str();
}

inline int CountPixels(const TBitmap& bitmap, TColor color, const TRect& area) {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            n += bitmap.Canvas().Pixel(x, y) == color;
    return n;
}

// The smallest rectangle holding every pixel whose colour passes the test; empty when none does.
inline TRect BoundsWhere(const TBitmap& bitmap, const std::function<bool(TColor)>& test) {
    TRect r{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (test(bitmap.Canvas().Pixel(x, y)))
                r = Rect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                         std::max(r.Bottom, y + 1));
    return r.IsEmpty() ? TRect{} : r;
}

inline TRect BoundsOf(const TBitmap& bitmap, TColor color) {
    return BoundsWhere(bitmap, [color](TColor c) { return c == color; });
}

// Every pixel that is not the background colour.
inline TRect BoundsNot(const TBitmap& bitmap, TColor background) {
    return BoundsWhere(bitmap, [background](TColor c) { return c != background; });
}

inline void Fill(TBitmap& bitmap, TColor color) {
    bitmap.Canvas().Brush = {color, bsSolid};
    bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

// A rectangle of window pixels in device pixels, cut to the image.
inline TRect DeviceArea(const TBitmap& bitmap, const TRect& area) {
    const QImage& image = bitmap.Image();
    const TCanvas& canvas = bitmap.Canvas();
    return Rect(std::max(canvas.ToDevice(area.Left), 0), std::max(canvas.ToDevice(area.Top), 0),
                std::min(canvas.ToDevice(area.Right), image.width()),
                std::min(canvas.ToDevice(area.Bottom), image.height()));
}

// The separate shapes of a rectangle's ink, counted in device pixels: groups of pixels that are
// not the background, a pixel joined to each of its eight neighbours.
inline int CountShapes(const TBitmap& bitmap, const TRect& area, TColor background) {
    const QImage& image = bitmap.Image();
    const TRect device = DeviceArea(bitmap, area);
    const int left = device.Left, top = device.Top, right = device.Right, bottom = device.Bottom;
    const QRgb back = ToQRgb(background) & 0xFFFFFF;
    auto ink = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != back; };
    std::vector<bool> seen(std::size_t(std::max(0, right - left) * std::max(0, bottom - top)));
    auto at = [&](int x, int y) { return std::size_t((y - top) * (right - left) + (x - left)); };
    int shapes = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (seen[at(x, y)] || !ink(x, y))
                continue;
            ++shapes;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[at(x, y)] = true;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int ny = std::max(cy - 1, top); ny <= std::min(cy + 1, bottom - 1); ++ny)
                    for (int nx = std::max(cx - 1, left); nx <= std::min(cx + 1, right - 1); ++nx)
                        if (!seen[at(nx, ny)] && ink(nx, ny)) {
                            seen[at(nx, ny)] = true;
                            stack.emplace_back(nx, ny);
                        }
            }
        }
    return shapes;
}

// The runs of device columns of a rectangle that hold ink (any pixel not of the background),
// left to right: where each begins and where it ends, just outside.
struct TColumnRun {
    int Begin = 0;
    int End = 0;
};
inline std::vector<TColumnRun> InkColumnRuns(const TBitmap& bitmap, const TRect& area,
                                             TColor background) {
    const QImage& image = bitmap.Image();
    const TRect device = DeviceArea(bitmap, area);
    const int left = device.Left, top = device.Top, right = device.Right, bottom = device.Bottom;
    const QRgb back = ToQRgb(background) & 0xFFFFFF;
    std::vector<TColumnRun> runs;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = (image.pixel(x, y) & 0xFFFFFF) != back;
        if (ink && !inRun)
            runs.push_back({x, x + 1});
        else if (ink)
            runs.back().End = x + 1;
        inRun = ink;
    }
    return runs;
}

// The blank device columns between neighbouring runs.
inline std::vector<int> GapsBetween(const std::vector<TColumnRun>& runs) {
    std::vector<int> gaps;
    for (std::size_t i = 1; i < runs.size(); ++i)
        gaps.push_back(runs[i].Begin - runs[i - 1].End);
    return gaps;
}
