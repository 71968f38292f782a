/*
 * Paints a gradient-coloured button into a bitmap from a state record and a colour set.
 * PaintGradiButton sizes and clears the bitmap, lets ChooseGradiLook pick one look, and paints the
 * face as a gradient for the normal look or as a flat colour for the others. Icon, caption, corner
 * mark and focus frame then go over the face in that order, and graying comes last. The steps
 * share the canvas's pen, brush and font, so each relies on what an earlier one set.
 */
#include "controls/gradient/GradiButtonPaint.h"

#include "controls/gradient/qbGradiClrs.h"
#include "platform/draw/FocusRect.h"

#include <array>
#include <cmath>

namespace {

// The second line of a placed caption, whatever the font.
constexpr int SecondLineOffset = 13;
// The corner mark: a right triangle with its right angle at the top right.
constexpr int MarkLeftInset = 11;
constexpr int MarkRightInset = 4;
constexpr int MarkTop = 3;
constexpr int MarkBottom = 10;
constexpr int CornerEllipse = 2;
// The focus frame lies inside the outline and its highlight and shadow lines.
constexpr int FocusInset = 3;

// The running colour of one gradient: whole bytes between lines, so a line loses the step's
// fraction.
struct TRunningColor {
    std::array<int, 3> Channels{};
    std::array<float, 3> Steps{};

    TColor Value() const { return RGB(Channels[0], Channels[1], Channels[2]); }
    // Each sum is cut to a whole byte before the next step. From 100, a step of 2.5 gives 102,
    // then 104, while -2.5 gives 97, then 94: rising channels lag behind the exact gradient and
    // falling ones run ahead.
    void Advance() {
        for (int i = 0; i < 3; ++i)
            Channels[i] = ClampChannel(float(Channels[i]) + Steps[i]);
    }
};

// ColorToRGB comes first because the channels are read as plain red, green and blue bytes.
TRunningColor StartGradient(TColor beginColor, TColor endColor, int extent) {
    const TColor begin = ColorToRGB(beginColor);
    const TColor end = ColorToRGB(endColor);
    TRunningColor run;
    run.Channels = {GetRValue(begin), GetGValue(begin), GetBValue(begin)};
    const std::array<int, 3> target = {GetRValue(end), GetGValue(end), GetBValue(end)};
    // Over an extent of zero no line is drawn; the steps stay 0.
    if (extent != 0)
        for (int i = 0; i < 3; ++i)
            run.Steps[i] = float(double(target[i] - run.Channels[i]) / extent);
    return run;
}

void FillGradientRows(TCanvas& canvas, int width, int height, TRunningColor& run) {
    // The first and last rows are left to the outline. The step is still counted over the full
    // height, so at height 22 only 20 rows are drawn and the last has advanced 19 steps of 22.
    for (int y = 1; y <= height - 2; ++y) {
        canvas.Pen.Color = run.Value();
        canvas.MoveTo(0, y);
        canvas.LineTo(width, y);
        run.Advance();
    }
}

void FillGradientColumns(TCanvas& canvas, int width, int height, TRunningColor& run) {
    // Columns 0 and 1 are skipped: DrawGradient covers them with the outline and the left
    // highlight line.
    for (int x = 2; x <= width - 2; ++x) {
        canvas.Pen.Color = run.Value();
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height);
        run.Advance();
    }
}

void Line(TCanvas& canvas, TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen.Color = color;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

void FillFlat(TCanvas& canvas, const TqbGradiColors& colors, const TGradiButtonState& state,
              TColor faceColor) {
    canvas.Brush = {faceColor, bsSolid};
    // The outline follows the Selected flag, not the look, so a selected button keeps its black
    // outline while pressed or disabled.
    canvas.Pen.Color = state.Selected ? clBlack : colors.clrOutBorder();
    canvas.RoundRect(0, 0, state.Width, state.Height, CornerEllipse, CornerEllipse);
}

QString WithoutFirstAmpersand(const QString& caption) {
    QString text = caption;
    // Only the first ampersand goes: "A&&B" becomes "A&B".
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

void DrawCaption(TCanvas& canvas, const TGradiButtonState& state, bool shifted) {
    const QString text = WithoutFirstAmpersand(state.Caption);
    const int shift = shifted ? 1 : 0;
    // A negative CapX asks for a centred caption. It stays on a single line, and a bar in it does
    // not split it.
    if (state.CapX < 0) {
        canvas.DrawText(text, Rect(1 + shift, 1, state.Width + shift, state.Height),
                        DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        return;
    }
    const int x = state.CapX + shift;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        canvas.TextOut(x, state.CapY, text);
        return;
    }
    // With CapY 4, "Save|All" puts "Save" at 4 and "All" at 17. Only the first bar splits; a later
    // one stays in the second line's text.
    canvas.TextOut(x, state.CapY, text.left(bar));
    canvas.TextOut(x, state.CapY + SecondLineOffset, text.mid(bar + 1));
}

void DrawMark(TCanvas& canvas, const TqbGradiColors& colors, int width) {
    canvas.Pen = {colors.clrMarkBorder(), psSolid};
    canvas.Brush = {colors.clrMarkFace(), bsSolid};
    // At width 40 the corners are (29, 3), (36, 3) and (36, 10), so both legs are 7 pixels long.
    canvas.Polygon({{width - MarkLeftInset, MarkTop},
                    {width - MarkRightInset, MarkTop},
                    {width - MarkRightInset, MarkBottom}});
}

} // namespace

int ClampChannel(float value) {
    const float whole = std::trunc(value);
    // Written as a negated comparison so that NaN also gives 0. Both limits are tested before the
    // conversion to int, which would be undefined for a value out of its range.
    if (!(whole > 0))
        return 0;
    return whole >= 255 ? 255 : int(whole);
}

// The order of the tests is the precedence: disabled beats pressed, and pressed beats selected.
TGradiLook ChooseGradiLook(const TGradiButtonState& state) {
    if (!state.Enabled)
        return TGradiLook::Disabled;
    if (state.Pressed)
        return TGradiLook::Pressed;
    if (state.Selected)
        return TGradiLook::Selected;
    return TGradiLook::Normal;
}

void DrawGradient(TCanvas& canvas, const TqbGradiColors& colors, const TGradiButtonState& state,
                  TColor beginColor, TColor endColor) {
    const int w = state.Width;
    const int h = state.Height;
    canvas.Pen.Style = psSolid;
    if (state.VerticalGradi) {
        TRunningColor run = StartGradient(beginColor, endColor, w);
        FillGradientColumns(canvas, w, h, run);
    } else {
        TRunningColor run = StartGradient(beginColor, endColor, h);
        FillGradientRows(canvas, w, h, run);
    }
    // A clear brush keeps the outline's rounded rectangle from filling over the gradient just
    // drawn.
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = colors.clrOutBorder();
    canvas.RoundRect(0, 0, w, h, CornerEllipse, CornerEllipse);
    canvas.Brush.Style = bsSolid;
    Line(canvas, colors.clrOutBright(), 1, 1, w - 1, 1);
    Line(canvas, colors.clrOutBright(), 1, 1, 1, h - 1);
    // The shadow lines come after the highlights, so they win the pixels both cross, at the top
    // right and bottom left.
    Line(canvas, colors.clrOutShadow(), w - 2, 1, w - 2, h - 1);
    Line(canvas, colors.clrOutShadow(), 1, h - 2, w - 1, h - 2);
}

void PaintGradiButton(TBitmap& bitmap, const TqbGradiColors& colors,
                      const TGradiButtonState& state) {
    bitmap.SetSize(state.Width, state.Height);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font = state.Font;
    canvas.Pen = {state.Color, psSolid};
    canvas.Brush = {state.Color, bsSolid};
    // The state's own colour remains visible where the rounded corners leave the face out.
    canvas.Rectangle(0, 0, state.Width, state.Height);

    const TGradiLook look = ChooseGradiLook(state);
    switch (look) {
    case TGradiLook::Normal:
        if (state.MouseIn)
            DrawGradient(canvas, colors, state, colors.clrMouseInBegin(), colors.clrMouseInEnd());
        else
            DrawGradient(canvas, colors, state, colors.clrBegin(), colors.clrEnd());
        canvas.Font.Color = colors.clrText();
        break;
    case TGradiLook::Pressed:
        FillFlat(canvas, colors, state, colors.clrBegin());
        canvas.Font.Color = colors.clrText();
        break;
    case TGradiLook::Selected:
        FillFlat(canvas, colors, state, colors.clrSelected());
        canvas.Font.Color = colors.clrSelcText();
        // This replaces the whole style, so other style settings from the state's font do not
        // carry over to a selected caption.
        canvas.Font.Style = {.Bold = true};
        break;
    case TGradiLook::Disabled:
        FillFlat(canvas, colors, state, colors.clrDisabled());
        canvas.Font.Color = colors.clrDisaText();
        break;
    }

    if (state.DrawIcon)
        state.DrawIcon(canvas, state.IconX, state.IconY);
    canvas.Brush.Style = bsClear;
    DrawCaption(canvas, state, look == TGradiLook::Pressed && !state.HasImages);
    if (state.Marked)
        DrawMark(canvas, colors, state.Width);
    if (state.Focused)
        DrawFocusRect(canvas, Rect(FocusInset, FocusInset, state.Width - FocusInset,
                                   state.Height - FocusInset));
    // Graying comes last so that it also takes in the icon, caption, mark and focus frame.
    if (state.Grayed)
        GrayBitmap(bitmap);
}

// Rewrites each pixel in place as an opaque gray. Rows are read as QRgb, so the image must hold 32
// bits a pixel. The weights add up to 108 but are divided by 170, so the result is also darker:
// white becomes 108 * 255 / 170 = 162, and no value needs clamping.
void GrayBitmap(TBitmap& bitmap) {
    QImage& image = bitmap.Image();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned v =
                (12u * qBlue(row[x]) + 64u * qGreen(row[x]) + 32u * qRed(row[x])) / 170u;
            row[x] = qRgb(int(v), int(v), int(v));
        }
    }
}
