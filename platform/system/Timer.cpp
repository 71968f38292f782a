/*
 * Wraps a QTimer, set to 1000 ms and stopped until enabled, whose expiry delivers posted messages
 * before calling OnTimer.
 */
#include "platform/system/Timer.h"

#include "platform/system/MsgWindow.h"

TTimer::TTimer(QObject* parent) : QObject(parent) {
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TTimer::Tick);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled)
        FTimer.start();
    else
        FTimer.stop();
}

void TTimer::Tick() {
    DeliverPostedMessages();
    if (OnTimer)
        OnTimer();
}
