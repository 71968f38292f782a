/*
 * Draws one run at its stored pixel columns, setting its own pen, or font and brush, beforehand.
 */
#include "controls/console/CrtRun.h"

void DrawCrtRun(TCanvas& canvas, int rowTop, int lineHeight, const TCrtRun& run) {
    if (run.Kind == TCrtRun::TKind::Rule) {
        canvas.Pen = {run.Ink, psSolid};
        // Integer division: a 14-pixel row puts the rule 2 pixels down.
        const int y = rowTop + lineHeight / 6;
        canvas.MoveTo(run.Left, y);
        canvas.LineTo(run.Right, y);
        return;
    }
    canvas.Font = run.Font;
    canvas.Font.Color = run.Ink;
    canvas.Brush = {run.Back, bsSolid};
    canvas.TextOut(run.Left, rowTop, run.Text);
}
