#pragma once

#include "controls/gradient/GradiButtonPaint.h"
#include "platform/draw/ImageList.h"
#include "platform/system/Component.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

class TqbGradiColors;

// A push button that paints itself while it has a colour set: a gradient face with a rounded
// frame, an icon at a fixed place, a centred or placed caption, a corner mark and a grey-out.
// Without a set it is Qt's own push button. Clicks, keys and focus are the push button's.
class TqbGradiButton : public QPushButton, public TComponent {
    Q_OBJECT

public:
    explicit TqbGradiButton(TComponent* owner = nullptr, QWidget* parent = nullptr);

    int CapX() const { return FCapX; }
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);
    int IconX() const { return FIconX; }
    void SetIconX(int value);
    int IconY() const { return FIconY; }
    void SetIconY(int value);
    TqbGradiColors* Colors() const { return FColors; }
    void SetColors(TqbGradiColors* value);
    bool Grayed() const { return FGrayed; }
    void SetGrayed(bool value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool Marked() const { return FMarked; }
    void SetMarked(bool value);
    bool VerticalGradi() const { return FVerticalGradi; }
    void SetVerticalGradi(bool value);

    // The caption's font; without one the widget's own font is described.
    TFontSpec FontSpec() const;
    void SetFontSpec(const TFontSpec& value);

    // The colour under the face; with ParentColor the parent's background.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // Called on a change of the default-button status; a change repaints at once, nothing in
    // the picture depends on it.
    void SetButtonStyle(bool isDefault);
    bool IsDefault() const { return FIsDefault; }
    bool MouseIn() const { return FMouseIn; }

    // With a handler a double click calls it alone; without one it presses the button again.
    std::function<void()> OnDblClick;

    // The state the next paint draws.
    TGradiButtonState DrawState() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The widget paints every pixel itself exactly while it has a colour set.
    void UpdateOwnerDraw();

    int FCapX = -1;
    int FCapY = -1;
    int FIconX = 5;
    int FIconY = 5;
    TqbGradiColors* FColors = nullptr;
    bool FGrayed = false;
    QPointer<TImageList> FImages;
    int FImageIndex = -1;
    bool FSelected = false;
    bool FMarked = false;
    bool FVerticalGradi = false;
    std::optional<TFontSpec> FFont;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    bool FMouseIn = false;
    bool FIsDefault = false;
};
