#pragma once

#include "platform/draw/Color.h"
#include "platform/system/Component.h"

#include <array>

// The colours that gradient buttons paint with; several buttons share one set and read it each
// time they paint. At run time a change is only stored: the buttons show it at their next
// repaint. While a designer edits the form, a change repaints every gradient button of the
// set's owner at once.
class TqbGradiColors : public TComponent {
public:
    enum TColorIndex {
        ciBegin,
        ciEnd,
        ciMouseInBegin,
        ciMouseInEnd,
        ciOutBright,
        ciOutShadow,
        ciOutBorder,
        ciSelected,
        ciThick,
        ciMarkFace,
        ciMarkBorder,
        ciText,
        ciDisaText,
        ciSelcText,
        ciDisabled,
        ColorCount
    };
    enum TMarkIndex { miLeft, miTop, miRight, miBottom, miRound, MarkCount };

    explicit TqbGradiColors(TComponent* owner = nullptr);

    void SetDefaultColors();

    TColor Color(TColorIndex index) const { return FColors[index]; }
    // An unchanged value does nothing; a new one is stored, then RepaintButtons.
    void SetColorValue(TColorIndex index, TColor value);
    int GetMarkValue(TMarkIndex index) const { return FMarks[index]; }
    // Stored, then RepaintButtons, also when unchanged.
    void SetMarkValue(TMarkIndex index, int value);

    TColor clrBegin() const { return FColors[ciBegin]; }
    TColor clrEnd() const { return FColors[ciEnd]; }
    TColor clrMouseInBegin() const { return FColors[ciMouseInBegin]; }
    TColor clrMouseInEnd() const { return FColors[ciMouseInEnd]; }
    TColor clrOutBright() const { return FColors[ciOutBright]; }
    TColor clrOutShadow() const { return FColors[ciOutShadow]; }
    TColor clrOutBorder() const { return FColors[ciOutBorder]; }
    TColor clrSelected() const { return FColors[ciSelected]; }
    TColor clrThick() const { return FColors[ciThick]; }
    TColor clrMarkFace() const { return FColors[ciMarkFace]; }
    TColor clrMarkBorder() const { return FColors[ciMarkBorder]; }
    TColor clrText() const { return FColors[ciText]; }
    TColor clrDisaText() const { return FColors[ciDisaText]; }
    TColor clrSelcText() const { return FColors[ciSelcText]; }
    TColor clrDisabled() const { return FColors[ciDisabled]; }

    // Repaints at once every gradient button of the owner, whichever set it uses; only while
    // designing.
    void RepaintButtons();

private:
    TComponent* FColorsOwner = nullptr;
    std::array<TColor, ColorCount> FColors{};
    std::array<int, MarkCount> FMarks{};
};
