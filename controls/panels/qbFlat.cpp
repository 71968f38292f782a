/*
 * Paints the box with its border and caption, asking the palette for the border colour at each
 * paint, so no copy of it can go stale.
 */
#include "controls/panels/qbFlat.h"

#include "controls/panels/QbPal.h"

void TqbFlat::SetFillColor(TFillColor value) {
    FFillColor = value;
    update();
}

TColor TqbFlat::BorderColor() const {
    return ColorPalette() ? ColorPalette()->EDarkestColor() : clBlack;
}

void TqbFlat::Paint(TBitmap& bitmap) {
    PaintFlat(bitmap, {width(), height(), Color(), Border(), BorderColor(), CaptionState()});
}
