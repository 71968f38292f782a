#pragma once

#include <QWidget>

#include <functional>

class QMouseEvent;

// A surface that its owner paints and whose mouse events its owner handles; it draws nothing
// itself, so where it is not painted its parent's background shows.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    std::function<void()> OnPaint;
    std::function<void(QMouseEvent&)> OnMouseDown;
    std::function<void(QMouseEvent&)> OnMouseMove;
    std::function<void(QMouseEvent&)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
