#pragma once

#include "platform/draw/Canvas.h"
#include "platform/ui/Form.h"

#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

// A top-level window without the desktop's caption, menu and caption buttons. It keeps a frame
// of FrameWidth pixels on every side for the window to paint itself: the window is the client
// area, Client(), framed, so its outer size is the client size plus the frame on each side.
class TfrmQbNoCaption : public TForm {
    Q_OBJECT

public:
    static constexpr int FrameWidth = 3;

    explicit TfrmQbNoCaption(QWidget* parent = nullptr);

    // The area inside the frame; the form's controls are its children.
    QWidget* Client() const { return FClient; }
    int ClientWidth() const { return FClient->width(); }
    int ClientHeight() const { return FClient->height(); }
    void SetClientSize(int width, int height);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    const TFontSpec& FontSpec() const { return FFontSpec; }
    // The form's font; controls without a font of their own follow it.
    void SetFontSpec(const TFontSpec& fontSpec);

    enum TPosition { poDesigned, poScreenCenter };
    void SetPosition(TPosition position) { FPosition = position; }

    // Where the window was on a screen of a size (device pixels), kept between runs.
    struct TPlaceMemory {
        std::function<std::optional<QPoint>(QSize screen)> Recall;
        std::function<void(QSize screen, QPoint place)> Remember;
    };
    // A centred window goes where it last was on a screen of this size, if the whole window
    // fits there; its place is remembered as it is hidden.
    void SetPlaceMemory(TPlaceMemory memory) { FPlaceMemory = std::move(memory); }

protected:
    // After a change of the window's size.
    virtual void Resized() {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* FClient;
    TColor FColor = clBtnFace;
    TFontSpec FFontSpec;
    TPosition FPosition = poDesigned;
    bool FPlaced = false;
    TPlaceMemory FPlaceMemory;
};
