/*
 * Counts paint events per watched object by acting as its event filter; the filter returns false,
 * so the event goes on and the widget still paints.
 */
#pragma once

#include <QEvent>
#include <QObject>

#include <map>

// Counts the paint events each watched widget receives.
class TPaintCounter : public QObject {
public:
    void Watch(QObject* widget) { widget->installEventFilter(this); }
    int operator[](QObject* widget) const {
        const auto it = FCounts.find(widget);
        return it == FCounts.end() ? 0 : it->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++FCounts[watched];
        return false;
    }

private:
    std::map<QObject*, int> FCounts;
};
