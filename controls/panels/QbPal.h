#pragma once

#include "platform/draw/Color.h"
#include "platform/system/Component.h"

#include <array>

// Five shades of one colour, brightest first; bordered panels take their border colour from
// the darkest. While a designer edits the form, setting the brightest or the darkest shade
// derives the three between, and every bordered panel of the owner is repainted.
class TqbPalette : public TComponent {
public:
    enum TShadeIndex { ABrightest, BBright, CFace, DDark, EDarkest, ShadeCount };

    explicit TqbPalette(TComponent* owner = nullptr);

    TColor Shade(TShadeIndex index) const { return FShades[index]; }
    void SetShade(TShadeIndex index, TColor value);

    TColor ABrightestColor() const { return FShades[ABrightest]; }
    TColor BBrightColor() const { return FShades[BBright]; }
    TColor CFaceColor() const { return FShades[CFace]; }
    TColor DDarkColor() const { return FShades[DDark]; }
    TColor EDarkestColor() const { return FShades[EDarkest]; }

    // The three middle shades in steps of a fifth of the distance, truncated toward zero, so
    // two steps lie between the dark and the darkest shade.
    void DeriveShades();

private:
    TComponent* FPaletteOwner = nullptr;
    std::array<TColor, ShadeCount> FShades{};
};
