/*
 * Leaves pressing, clicking and focus to QPushButton while a subclass may paint the face and
 * decide the shape. paintEvent gathers the current state into one request for DrawButton, and
 * mousePressEvent asks PtInButton before Qt sees a left press. Both hooks are pure virtual, so no
 * constructor of this class may lead to them.
 */
#include "controls/picture_buttons/qbPicCBtn.h"

#include <QMouseEvent>

TqbPictureCButton::TqbPictureCButton(QWidget* parent) : QPushButton(parent) {
    // During construction OwnerDraw resolves to this class's version, which answers true. A
    // subclass that can answer false has to call RecreateWnd again in its own constructor.
    RecreateWnd();
}

void TqbPictureCButton::SetColor(TColor color) {
    FColor = color;
    update();
}

void TqbPictureCButton::SetDefault(bool isDefault) {
    setDefault(isDefault);
    SetButtonStyle(isDefault);
}

void TqbPictureCButton::SetButtonStyle(bool aDefault) {
    if (aDefault == FIsDefault)
        return;
    FIsDefault = aDefault;
    repaint();
}

void TqbPictureCButton::RecreateWnd() {
    // An owner-drawn face covers every pixel, so nothing is erased before it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent, OwnerDraw());
    updateGeometry();
    update();
}

void TqbPictureCButton::paintEvent(QPaintEvent* event) {
    if (!OwnerDraw()) {
        QPushButton::paintEvent(event);
        return;
    }
    TDrawItemStruct drawItem;
    drawItem.rcItem = Rect(0, 0, width(), height());
    // The widget itself is the surface, and Qt allows painting on it only during a paint event, so
    // DrawButton has to finish before it returns.
    drawItem.hDC = this;
    if (isDown())
        drawItem.itemState |= ODS_SELECTED;
    if (!isEnabled())
        drawItem.itemState |= ODS_DISABLED;
    if (hasFocus())
        drawItem.itemState |= ODS_FOCUS;
    DrawButton(drawItem);
}

void TqbPictureCButton::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !PtInButton(at.x(), at.y())) {
        // Accepted so that the press does not travel on to the parent. The button does not go
        // down, so the release that follows makes no click.
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void TqbPictureCButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick) {
        event->accept();
        OnDblClick();
        return;
    }
    // The second click of a double click is another press, through the shape test again.
    mousePressEvent(event);
}

void TqbPictureCButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    FMouseIn = true;
    // The face may depend on MouseIn(), so entering and leaving each ask for a repaint.
    update();
}

void TqbPictureCButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    FMouseIn = false;
    update();
}

void TqbPictureCButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}
