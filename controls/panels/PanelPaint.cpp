/*
 * Paints a flat panel onto a bitmap: the ground first, then the chosen border sides, then the
 * caption over both. DrawPanelCaption also works alone on a given canvas and leaves its brush
 * clear.
 */
#include "controls/panels/PanelPaint.h"

namespace {

unsigned HorizontalFlag(TAlignment alignment) {
    switch (alignment) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        break;
    }
    // Centred text ends up here, as would a value outside the enum.
    return DT_CENTER;
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

void DrawPanelCaption(TCanvas& canvas, int width, int height, const TPanelCaption& caption) {
    canvas.Brush.Style = bsClear;
    canvas.Font = caption.Font;
    // A negative CapX aligns the text within the whole area. Otherwise the alignment is ignored
    // and the text starts one pixel further in: CapX 0 and CapY 0 draw at (1, 1).
    if (caption.CapX < 0)
        canvas.DrawText(caption.Text, Rect(0, 0, width, height),
                        DT_SINGLELINE | DT_VCENTER | HorizontalFlag(caption.Alignment));
    else
        canvas.TextOut(caption.CapX + 1, caption.CapY + 1, caption.Text);
}

void PaintFlat(TBitmap& bitmap, const TFlatState& state) {
    bitmap.SetSize(state.Width, state.Height);
    TCanvas& canvas = bitmap.Canvas();
    const int w = state.Width;
    const int h = state.Height;
    canvas.Brush = {state.Color, bsSolid};
    canvas.FillRect(Rect(0, 0, w, h));
    canvas.Pen = {state.BorderColor, psSolid};
    // Border is a set of bits, so the sides are tested one by one and can be combined freely.
    if (state.Border & brLeft)
        Line(canvas, 0, 0, 0, h);
    if (state.Border & brTop)
        Line(canvas, 0, 0, w, 0);
    if (state.Border & brRight)
        Line(canvas, w - 1, 0, w - 1, h - 1);
    if (state.Border & brBottom)
        Line(canvas, 0, h - 1, w - 1, h - 1);
    DrawPanelCaption(canvas, w, h, state.Caption);
}
