/*
 * Inverts the outline's rows whole and its columns without the corners, since a corner inverted
 * twice would show its old colour.
 */
#include "platform/draw/FocusRect.h"

void DrawFocusRect(TCanvas& canvas, const TRect& rect) {
    auto invert = [&canvas](int x, int y) {
        if ((x + y) % 2 == 0)
            canvas.SetPixel(x, y, canvas.Pixel(x, y) ^ 0xFFFFFF);
    };
    for (int x = rect.Left; x < rect.Right; ++x) {
        invert(x, rect.Top);
        invert(x, rect.Bottom - 1);
    }
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
        invert(rect.Left, y);
        invert(rect.Right - 1, y);
    }
}
