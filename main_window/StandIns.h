#pragma once

#include "platform/draw/Color.h"

#include <QLabel>
#include <QWidget>

#include <functional>

// Plain stand-ins for the skinned parts of the window, at their places and with their
// behaviour; only their look is still to come.

// A text panel that reports the pointer entering and leaving it and a click on it.
class TLinkPanel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    void SetFontColor(TColor color);

    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
