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
#include <QTest>

#include <functional>

// One application object for a whole test binary (offscreen platform).
inline TTestApplication& TestApp() {
    static int argc = 1;
    static char name[] = "lumvex-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new TTestApplication(argc, argv);
    return *app;
}

// A first base class (or first member) for fixtures whose members are widgets: Qt needs its
// application before the first widget.
struct TApplicationFirst {
    TApplicationFirst() { TestApp(); }
};

// Runs the event loop until the condition holds or the time is up; the condition's value.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    TestApp();
    return QTest::qWaitFor(condition, timeoutMs);
}
