/*
 * Stores the colours and mark values of a gradient button set and, while designing, pushes changes
 * to the screen. The setters write into arrays indexed by the enums and then call RepaintButtons,
 * which searches the owner's components for gradient buttons.
 */
#include "controls/gradient/qbGradiClrs.h"

#include "controls/gradient/qbGradiBtn.h"

TqbGradiColors::TqbGradiColors(TComponent* owner) : TComponent(owner), FColorsOwner(owner) {
    SetDefaultColors();
    FMarks = {-1, -1, -1, -1, 2};
}

// The list is positional and must follow the order of TColorIndex; a colour inserted in only one
// of them shifts all later ones. Nothing is repainted from here.
void TqbGradiColors::SetDefaultColors() {
    FColors = {
        RGB(255, 252, 238), // clrBegin
        RGB(248, 242, 222), // clrEnd
        RGB(255, 244, 230), // clrMouseInBegin
        RGB(253, 230, 198), // clrMouseInEnd
        RGB(255, 255, 255), // clrOutBright
        RGB(217, 208, 181), // clrOutShadow
        RGB(70, 70, 70),    // clrOutBorder
        RGB(208, 232, 255), // clrSelected
        RGB(238, 247, 255), // clrThick
        RGB(255, 175, 96),  // clrMarkFace
        RGB(234, 117, 0),   // clrMarkBorder
        clBlack,            // clrText
        RGB(88, 101, 109),  // clrDisaText
        clBlack,            // clrSelcText
        RGB(217, 216, 204), // clrDisabled
    };
}

void TqbGradiColors::SetColorValue(TColorIndex index, TColor value) {
    if (FColors[index] == value)
        return;
    FColors[index] = value;
    RepaintButtons();
}

void TqbGradiColors::SetMarkValue(TMarkIndex index, int value) {
    FMarks[index] = value;
    RepaintButtons();
}

void TqbGradiColors::RepaintButtons() {
    if (!Designing() || !FColorsOwner)
        return;
    // Only the owner's direct entries are visited; the cast skips components of other types.
    for (int i = 0; i < FColorsOwner->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TqbGradiButton*>(FColorsOwner->Components(i)))
            button->repaint();
}
