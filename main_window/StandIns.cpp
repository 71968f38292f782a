#include "main_window/StandIns.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

void TCaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawText(rect().adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     window()->windowTitle());
}

void TCaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}
