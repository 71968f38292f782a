#pragma once

#include <QAbstractNativeEventFilter>

// Another X client may destroy a window of ours (without a window manager nothing stops it).
// Qt keeps the widget as if it were still shown, so a main window destroyed that way would
// leave the program running with nothing on the screen. This watch closes such a widget, as a
// close request would, so the program ends the same way.
class TDestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};
