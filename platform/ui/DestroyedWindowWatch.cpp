#include "platform/ui/DestroyedWindowWatch.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

bool TDestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // A window Qt destroyed itself is no longer any widget's by the time its notice comes. The
    // live id is the window handle's: Qt may replace a widget's X window as it shows it (a
    // tooltip's), and the widget's own id still names the old one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QWindow* handle = widget->windowHandle();
        if (handle && handle->handle() && handle->winId() == destroyed->window &&
            widget->isVisible()) {
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
            break;
        }
    }
    return false;
}
