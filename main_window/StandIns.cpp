/*
 * Passes the label's pointer events on to callbacks, each of which may be left unset, and colours
 * the text through the palette.
 */
#include "main_window/StandIns.h"

#include <QMouseEvent>

void TLinkPanel::SetFontColor(TColor color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, QColor::fromRgb(ToQRgb(color)));
    setPalette(colors);
}

void TLinkPanel::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter();
}

void TLinkPanel::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave();
}

void TLinkPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The position is relative to the label, so a press dragged off it and released outside is no
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}
