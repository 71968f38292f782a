#include "controls/gradient/qbGradiBtn.h"

#include "controls/gradient/qbGradiClrs.h"

#include <QMouseEvent>

namespace {

constexpr int DefaultWidth = 75;
constexpr int DefaultHeight = 25;

} // namespace

TqbGradiButton::TqbGradiButton(TComponent* owner, QWidget* parent)
    : QPushButton(parent), TComponent(owner) {
    resize(DefaultWidth, DefaultHeight);
    setFocusPolicy(Qt::StrongFocus);
}

void TqbGradiButton::SetCapX(int value) {
    FCapX = value;
    update();
}

void TqbGradiButton::SetCapY(int value) {
    FCapY = value;
    update();
}

void TqbGradiButton::SetIconX(int value) {
    FIconX = value;
    update();
}

void TqbGradiButton::SetIconY(int value) {
    FIconY = value;
    update();
}

// The early return keeps a repeated assignment from registering the free notice again. The old set
// is deregistered before the pointer to it is replaced.
void TqbGradiButton::SetColors(TqbGradiColors* value) {
    if (value == FColors)
        return;
    if (FColors)
        RemoveFreeNotification(FColors);
    FColors = value;
    // A set of another owner tells its end through the free notice as well.
    FreeNotification(FColors);
    UpdateOwnerDraw();
    update();
}

void TqbGradiButton::SetGrayed(bool value) {
    if (value == FGrayed)
        return;
    FGrayed = value;
    update();
}

void TqbGradiButton::SetImages(TImageList* value) {
    // Dropping the old connection first means that assigning the same list twice does not leave
    // two handlers.
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = value;
    // The QPointer would clear itself, but only the signal brings the repaint that removes the
    // icon.
    if (FImages)
        connect(FImages, &QObject::destroyed, this, [this] {
            FImages = nullptr;
            update();
        });
    update();
}

void TqbGradiButton::SetImageIndex(int value) {
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    update();
}

void TqbGradiButton::SetSelected(bool value) {
    FSelected = value;
    update();
}

void TqbGradiButton::SetMarked(bool value) {
    if (value == FMarked)
        return;
    FMarked = value;
    update();
}

void TqbGradiButton::SetVerticalGradi(bool value) {
    if (value == FVerticalGradi)
        return;
    FVerticalGradi = value;
    update();
}

TFontSpec TqbGradiButton::FontSpec() const {
    return FFont ? *FFont : FontSpecOf(font());
}

// The spec is kept as given for the painted caption, and the widget's font is set for Qt's own
// drawing. There is no update() here: a changed font reaches changeEvent, which asks for it.
void TqbGradiButton::SetFontSpec(const TFontSpec& value) {
    FFont = value;
    setFont(ToQFont(value));
}

// A button without a parent uses its own colour even while ParentColor is on.
TColor TqbGradiButton::Color() const {
    if (FParentColor && parentWidget())
        return FromQRgb(parentWidget()->palette().color(QPalette::Window).rgb());
    return FColor;
}

void TqbGradiButton::SetColor(TColor value) {
    FColor = value;
    // An explicit colour would otherwise stay hidden behind the parent's. SetParentColor(true)
    // switches back and keeps the stored colour.
    FParentColor = false;
    update();
}

void TqbGradiButton::SetParentColor(bool value) {
    FParentColor = value;
    update();
}

void TqbGradiButton::SetButtonStyle(bool isDefault) {
    if (isDefault == FIsDefault)
        return;
    FIsDefault = isDefault;
    repaint();
}

void TqbGradiButton::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove || component != FColors)
        return;
    // Cleared before the repaint, so that paintEvent falls back to Qt's button and does not read
    // the removed set.
    FColors = nullptr;
    UpdateOwnerDraw();
    update();
}

// The attribute tells Qt not to erase the background before a paint. It has to go off without a
// set, as Qt's own button may leave pixels such as its corners unpainted.
void TqbGradiButton::UpdateOwnerDraw() {
    setAttribute(Qt::WA_OpaquePaintEvent, FColors != nullptr);
}

TGradiButtonState TqbGradiButton::DrawState() const {
    TGradiButtonState state;
    state.Width = width();
    state.Height = height();
    state.Color = Color();
    state.Font = FontSpec();
    state.Caption = text();
    state.CapX = FCapX;
    state.CapY = FCapY;
    state.Enabled = isEnabled();
    state.Pressed = isDown();
    state.Selected = FSelected;
    state.MouseIn = FMouseIn;
    state.Marked = FMarked;
    state.Grayed = FGrayed;
    state.Focused = hasFocus();
    state.VerticalGradi = FVerticalGradi;
    state.HasImages = FImages != nullptr;
    state.IconX = FIconX;
    state.IconY = FIconY;
    if (FImages && FImageIndex >= 0) {
        const TImageList* images = FImages;
        const int index = FImageIndex;
        state.DrawIcon = [images, index](TCanvas& canvas, int x, int y) {
            images->Draw(canvas, x, y, index);
        };
    }
    return state;
}

void TqbGradiButton::paintEvent(QPaintEvent* event) {
    if (!FColors) {
        QPushButton::paintEvent(event);
        return;
    }
    // At the screen's resolution, so the caption and the icon use its pixels.
    TBitmap bitmap(0, 0, devicePixelRatioF());
    PaintGradiButton(bitmap, *FColors, DrawState());
    DrawBitmapOn(*this, 0, 0, bitmap);
}

void TqbGradiButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (!Designing())
        FMouseIn = true;
    update();
}

void TqbGradiButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (!Designing())
        FMouseIn = false;
    update();
}

void TqbGradiButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class is not called here, so the second click does not press the button; the first
    // click has already been handled as usual.
    if (OnDblClick) {
        OnDblClick();
        event->accept();
        return;
    }
    // The second click of a double click presses the button again.
    QPushButton::mousePressEvent(event);
}

void TqbGradiButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    SetButtonStyle(true);
    update();
}

void TqbGradiButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    SetButtonStyle(isDefault());
    update();
}

void TqbGradiButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}
