#pragma once

#include "controls/panels/QbBox.h"

// A box that draws only its caption, aligned in the panel or placed at (CapX + 1, CapY + 1).
class TqbCBox : public TqbBox {
    Q_OBJECT

public:
    using TqbBox::TqbBox;

    int CapX() const { return FCapX; }
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);

protected:
    void Paint(TBitmap& bitmap) override;
    TPanelCaption CaptionState() const;

private:
    int FCapX = -1;
    int FCapY = -1;
};
