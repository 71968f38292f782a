#include "controls/panels/QbBox.h"

#include "controls/panels/QbPal.h"

#include <QMouseEvent>

namespace {

constexpr int MinBorderThick = 1;
constexpr int MaxBorderThick = 6;

} // namespace

TqbBox::TqbBox(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {
    setGeometry(0, 0, 100, 30);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TqbBox::SetBorder(TBorders value) {
    FBorder = value;
    update();
}

void TqbBox::SetBorderThick(int value) {
    if (value < MinBorderThick || value > MaxBorderThick)
        return;
    FBorderThick = value;
    update();
}

void TqbBox::SetColorPalette(TqbPalette* value) {
    if (value == FColorPalette)
        return;
    if (FColorPalette)
        RemoveFreeNotification(FColorPalette);
    FColorPalette = value;
    // A palette of another owner tells its end through the free notice.
    FreeNotification(FColorPalette);
    repaint();
}

void TqbBox::SetColor(TColor value) {
    FColor = value;
    update();
}

void TqbBox::SetCaption(const QString& value) {
    FCaption = value;
    update();
}

void TqbBox::SetAlignment(TAlignment value) {
    FAlignment = value;
    update();
}

void TqbBox::SetFont(const TFontSpec& value) {
    FFont = value;
    update();
}

TPanelCaption TqbBox::CaptionState() const {
    return {FCaption, FFont, FAlignment};
}

void TqbBox::Paint(TBitmap& bitmap) {
    PaintFlat(bitmap, {width(), height(), FColor, 0, clBlack, CaptionState()});
}

void TqbBox::PaintTo(TBitmap& bitmap) {
    Paint(bitmap);
}

void TqbBox::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FColorPalette) {
        FColorPalette = nullptr;
        repaint();
    }
}

void TqbBox::paintEvent(QPaintEvent*) {
    TBitmap bitmap(0, 0, devicePixelRatioF());
    Paint(bitmap);
    DrawBitmapOn(*this, 0, 0, bitmap);
}

void TqbBox::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TqbBox::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TqbBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(this);
}
