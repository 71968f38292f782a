#pragma once

#include "platform/draw/Canvas.h"

#include <QIcon>

// The skin's key colour: window pixels of it are see-through.
constexpr TColor GrayDialogKeyColor = RGB(26, 8, 51);
constexpr TColor CaptionActiveColor = RGB(248, 248, 248);
constexpr TColor CaptionInactiveColor = RGB(128, 128, 128);
// Where the caption text and the icon sit in the strip.
constexpr int CaptionTextLeft = 20;
constexpr int CaptionTextTop = 3;
constexpr int CaptionIconLeft = 1;
constexpr int CaptionIconTop = 1;
constexpr int CaptionIconSize = 16;
constexpr int CloseButtonSize = 16;

// The frame of a width x height window: its four edges stretched from one-pixel strips of the
// skin, then its four corners over them, which reach into the client area.
void PaintGrayFrame(TCanvas& canvas, const TBitmap& skin, int width, int height);

// The caption cut to a limit counted in bytes of the Korean code page, where a character that
// takes two cells takes two bytes: whole if it fits, else as many whole characters as fit in
// limit - 4 bytes followed by "...", or "..." alone when that is less than one.
QString FitCaption(const QString& caption, int limit);
// The caption's limit for a strip: the bytes of "M"-wide characters that fit right of the icon.
int CaptionLimit(int stripWidth, int mWidth);

struct TCaptionStrip {
    int Width = 0;
    QString Caption;
    TFontSpec Font;
    bool Active = false;
    QIcon Icon;
    qreal DevicePixelRatio = 1;
};
// The strip as high as the skin, at the strip's device pixel ratio: the skin's last column
// stretched across (its pixels sharp blocks), the fitted caption in the active or inactive
// colour and the icon at the left, both with the device's pixels.
void PaintCaptionStrip(TBitmap& picture, const TBitmap& skin, const TCaptionStrip& strip);
