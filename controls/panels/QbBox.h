#pragma once

#include "controls/panels/PanelPaint.h"
#include "platform/system/Component.h"

#include <QWidget>

#include <functional>

class TqbPalette;

// A panel with border sides, a border thickness and a shade palette for the border colour, that
// reports the pointer entering and leaving it. It paints every pixel itself from an off-screen
// picture and never has its background erased first. A plain box shows its colour and its
// centred caption. A box that its owner lets take the focus by Tab is pressed with Enter or
// Space as with a click, and assistive tools see it as a link; any other box is static text.
class TqbBox : public QWidget, public TComponent {
    Q_OBJECT

public:
    explicit TqbBox(TComponent* owner = nullptr, QWidget* parent = nullptr);

    TBorders Border() const { return FBorder; }
    void SetBorder(TBorders value);
    int BorderThick() const { return FBorderThick; }
    // Only 1 to 6 is taken; any other value is ignored.
    void SetBorderThick(int value);
    TqbPalette* ColorPalette() const { return FColorPalette; }
    void SetColorPalette(TqbPalette* value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    const TFontSpec& Font() const { return FFont; }
    void SetFont(const TFontSpec& value);

    std::function<void(TqbBox* sender)> OnMouseEnter;
    std::function<void(TqbBox* sender)> OnMouseLeave;
    std::function<void(TqbBox* sender)> OnClick;
    // The box took or lost the keyboard focus.
    std::function<void(TqbBox* sender)> OnEnter;
    std::function<void(TqbBox* sender)> OnExit;

    // The picture as the screen shows it now.
    void PaintTo(TBitmap& bitmap);

protected:
    virtual void Paint(TBitmap& bitmap);
    TPanelCaption CaptionState() const;

    void Notification(TComponent* component, TOperation operation) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TBorders FBorder = 0;
    int FBorderThick = 1;
    TqbPalette* FColorPalette = nullptr;
    TColor FColor = clBtnFace;
    QString FCaption;
    TAlignment FAlignment = taCenter;
    TFontSpec FFont;
};
