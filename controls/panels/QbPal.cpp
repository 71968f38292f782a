/*
 * Stores five shades and, while designing, keeps the middle three in line with the two ends and
 * repaints the owner's boxes. Outside the designer SetShade only stores the value: nothing is
 * derived or repainted.
 */
#include "controls/panels/QbPal.h"

#include "controls/panels/QbBox.h"

TqbPalette::TqbPalette(TComponent* owner) : TComponent(owner), FPaletteOwner(owner) {
}

void TqbPalette::SetShade(TShadeIndex index, TColor value) {
    FShades[index] = value;
    if (!Designing())
        return;
    if (index == ABrightest || index == EDarkest)
        DeriveShades();
    if (!FPaletteOwner)
        return;
    for (int i = 0; i < FPaletteOwner->ComponentCount(); ++i)
        if (auto* box = dynamic_cast<TqbBox*>(FPaletteOwner->Components(i)))
            box->repaint();
}

void TqbPalette::DeriveShades() {
    const TColor bright = FShades[ABrightest];
    const TColor dark = FShades[EDarkest];
    const int brightChannels[] = {GetRValue(bright), GetGValue(bright), GetBValue(bright)};
    const int darkChannels[] = {GetRValue(dark), GetGValue(dark), GetBValue(dark)};
    int steps[3];
    // Integer division truncates: from 255 down to 128 the step is 127 / 5 = 25, which gives 230,
    // 205 and 180 and leaves 52 to the dark end.
    for (int i = 0; i < 3; ++i)
        steps[i] = (brightChannels[i] - darkChannels[i]) / 5;
    for (int n = 1; n <= 3; ++n)
        FShades[n] = RGB(brightChannels[0] - n * steps[0], brightChannels[1] - n * steps[1],
                         brightChannels[2] - n * steps[2]);
}
