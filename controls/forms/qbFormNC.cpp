#include "controls/forms/qbFormNC.h"

#include "platform/ui/ScreenFit.h"

#include <QHideEvent>
#include <QScreen>

#include <cmath>

namespace {

// The screen's size in device pixels, which the window's ratio does not change.
QSize DeviceSize(const QScreen& screen) {
    const QSizeF size = QSizeF(screen.geometry().size()) * screen.devicePixelRatio();
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

} // namespace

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
    // Placed once, when first shown, after the descendant has set its size: whole on the
    // screen's available area, where the desktop's panels leave room.
    if (!FPlaced && FPosition == poScreenCenter) {
        if (QScreen* target = screen()) {
            const auto recalled =
                FPlaceMemory.Recall ? FPlaceMemory.Recall(DeviceSize(*target)) : std::nullopt;
            move(PlaceWithin(target->availableGeometry(), frameGeometry().size(), recalled));
        }
    }
    FPlaced = true;
    TForm::showEvent(event);
}

void TfrmQbNoCaption::hideEvent(QHideEvent* event) {
    // Asked of the window system: Qt's own idea of the place can lag behind a manager's move.
    if (FPlaced && !event->spontaneous() && FPlaceMemory.Remember && screen())
        FPlaceMemory.Remember(DeviceSize(*screen()), mapToGlobal(QPoint(0, 0)));
    TForm::hideEvent(event);
}
