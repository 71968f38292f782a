#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// Records the paint events a widget receives and the region each one covers.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(QWidget& widget) { widget.installEventFilter(this); }

    void Reset() {
        Paints = 0;
        Painted = {};
    }

    int Paints = 0;
    QRegion Painted; // the union of every painted region since the last reset

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
