#include "controls/panels/QbCBox.h"

void TqbCBox::SetCapX(int value) {
    FCapX = value;
    update();
}

void TqbCBox::SetCapY(int value) {
    FCapY = value;
    update();
}

TPanelCaption TqbCBox::CaptionState() const {
    TPanelCaption caption = TqbBox::CaptionState();
    caption.CapX = FCapX;
    caption.CapY = FCapY;
    return caption;
}

void TqbCBox::Paint(TBitmap& bitmap) {
    // No background of its own: what the picture held stays under the caption.
    bitmap.SetSize(width(), height());
    DrawPanelCaption(bitmap.Canvas(), width(), height(), CaptionState());
}
