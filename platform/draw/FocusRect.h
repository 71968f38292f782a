#pragma once

#include "platform/draw/Canvas.h"

// The keyboard focus mark: every other pixel of the rectangle's outline inverted, beginning at
// the pixels whose x + y is even, so it shows on any colour and a second call takes it away.
void DrawFocusRect(TCanvas& canvas, const TRect& rect);
