#pragma once

#include "platform/draw/Canvas.h"

#include <QPushButton>

#include <functional>

// Owner-draw request states, as bit flags of TDrawItemStruct::itemState.
constexpr unsigned ODS_SELECTED = 0x0001;
constexpr unsigned ODS_DISABLED = 0x0004;
constexpr unsigned ODS_FOCUS = 0x0010;

// One drawing request: the button's face, its state, the surface to draw on.
struct TDrawItemStruct {
    unsigned itemState = 0;
    TRect rcItem;
    QPaintDevice* hDC = nullptr;
};

// A push button whose face a subclass draws in full and whose shape a subclass decides: a
// left press only counts where PtInButton says the point belongs to the button. Pressed
// (ODS_SELECTED) is the button's down state, held by the mouse or the space bar.
class TqbPictureCButton : public QPushButton {
    Q_OBJECT

public:
    explicit TqbPictureCButton(QWidget* parent = nullptr);

    // The face colour behind the picture.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool MouseIn() const { return FMouseIn; }

    // The default role; a change repaints at once, and the button stays owner-drawn.
    void SetDefault(bool isDefault);
    virtual void SetButtonStyle(bool aDefault);

    // Set: the second click of a double click calls it instead of pressing the button again.
    std::function<void()> OnDblClick;

protected:
    // Whether DrawButton paints the face; otherwise Qt's own push button shows its caption.
    virtual bool OwnerDraw() const { return true; }
    // Takes up a change of OwnerDraw.
    void RecreateWnd();
    virtual void DrawButton(const TDrawItemStruct& drawItem) = 0;
    virtual bool PtInButton(int x, int y) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FIsDefault = false;
    bool FMouseIn = false;
    TColor FColor = clBtnFace;
};
