#pragma once

// The richest application class the test binary links: a binary of a lower layer cannot
// reach the widget or GUI headers, so it gets the plainer object.
#if __has_include(<QApplication>)
#include <QApplication>
using TTestApplication = QApplication;
#elif __has_include(<QGuiApplication>)
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#endif
#include <QDeadlineTimer>

#include <functional>

// One application object for a whole test binary (offscreen platform).
inline TTestApplication& TestApp() {
    static int argc = 1;
    static char name[] = "lumvex-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new TTestApplication(argc, argv);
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
