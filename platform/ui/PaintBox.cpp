/*
 * Forwards paint and mouse events to the owner's callbacks; a mouse event without a callback ends
 * here and does not pass on to the parent.
 */
#include "platform/ui/PaintBox.h"

#include <QMouseEvent>

void TPaintBox::paintEvent(QPaintEvent*) {
    if (OnPaint)
        OnPaint();
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(*event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(*event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(*event);
}
