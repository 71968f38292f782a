#pragma once

#include "controls/panels/QbCBox.h"

enum TFillColor { fcBrightest, fcBright, fcFace, fcDark, fcDarkest };

// A captioned box filled with its colour, with the chosen border sides one pixel wide in the
// palette's darkest shade, or black without a palette. Neither the fill shade nor the border
// thickness changes the picture.
class TqbFlat : public TqbCBox {
    Q_OBJECT

public:
    using TqbCBox::TqbCBox;

    TFillColor FillColor() const { return FFillColor; }
    void SetFillColor(TFillColor value);

    TColor BorderColor() const;

protected:
    void Paint(TBitmap& bitmap) override;

private:
    TFillColor FFillColor = fcBrightest;
};
