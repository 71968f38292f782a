#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A UI-thread interval timer whose tick first delivers the messages already posted to this
// thread's message windows, so a tick never overtakes a result posted before it.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    void SetEnabled(bool enabled);
    bool Enabled() const { return FTimer.isActive(); }
    void SetInterval(int milliseconds) { FTimer.setInterval(milliseconds); }
    int Interval() const { return FTimer.interval(); }

    std::function<void()> OnTimer;

    void Tick(); // what one expiry does; public so a test can drive ticks

private:
    QTimer FTimer;
};
