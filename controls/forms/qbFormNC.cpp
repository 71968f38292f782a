/*
 * A frameless window of fixed size whose controls sit on a client widget inset by the frame. Size
 * changes go through SetClientSize, which keeps the client and outer sizes in step.
 */
#include "controls/forms/qbFormNC.h"

#include <QScreen>

TfrmQbNoCaption::TfrmQbNoCaption(QWidget* parent) : TForm(parent), FClient(new QWidget(this)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    FClient->setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("frmQbNoCaption"));
    // Gives an outer size of 589 x 391. During construction the virtual Resized call reaches this
    // class's version, not a descendant's.
    SetClientSize(583, 385);
    SetColor(RGB(227, 227, 213));
    TFontSpec font;
    font.Name = QStringLiteral("굴림체");
    font.Height = -12;
    SetFontSpec(font);
    move(209, 108);
}

void TfrmQbNoCaption::SetClientSize(int width, int height) {
    FClient->setGeometry(FrameWidth, FrameWidth, width, height);
    setFixedSize(width + 2 * FrameWidth, height + 2 * FrameWidth);
    Resized();
}

void TfrmQbNoCaption::SetColor(TColor color) {
    FColor = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor::fromRgb(ToQRgb(color)));
    setPalette(colors);
}

void TfrmQbNoCaption::SetFontSpec(const TFontSpec& fontSpec) {
    FFontSpec = fontSpec;
    setFont(ToQFont(fontSpec));
}

void TfrmQbNoCaption::showEvent(QShowEvent* event) {
    // Placed once, when first shown, after the descendant has set its size.
    if (!FPlaced && FPosition == poScreenCenter) {
        if (QScreen* target = screen())
            move(target->geometry().center() - rect().center());
    }
    // Set whatever the position, so choosing poScreenCenter after the first show no longer moves
    // the window.
    FPlaced = true;
    TForm::showEvent(event);
}
