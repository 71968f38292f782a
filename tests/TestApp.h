#pragma once

#include <QApplication>
#include <QDeadlineTimer>

#include <functional>

// One application object for a whole test binary (offscreen platform).
inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "lumvex-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds or the time is up; the condition's value.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    TestApp();
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
