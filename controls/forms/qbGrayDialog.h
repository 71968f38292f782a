#pragma once

#include "controls/forms/qbFormNC.h"
#include "platform/ui/WindowSystem.h"

#include <QPoint>
#include <QRegion>

#include <memory>

class TImageList;
class TPaintBox;
class TqbImageListButton;

// A skinned dialog: it paints its frame with rounded corners and its caption strip (icon,
// caption, active or inactive colour) from the skin BMP_GRAY_DIALOG, is dragged by the strip
// with any mouse button and closed by a picture button in the top-right corner; Escape sets
// the modal result to mrCancel. The skin's key colour is see-through: the window's shape is
// the painted frame without its key-coloured pixels.
class TfrmQbGrayDialog : public TfrmQbNoCaption {
    Q_OBJECT

public:
    // skinName: the resource the skin comes from (tests name a missing one).
    explicit TfrmQbGrayDialog(QWidget* parent = nullptr,
                              const QString& skinName = QStringLiteral("BMP_GRAY_DIALOG"));
    ~TfrmQbGrayDialog() override;

    TqbImageListButton* btnClose = nullptr;
    TPaintBox* imgCaption = nullptr;

    bool CaptionActive() const { return FCaptionActive; }
    virtual void SetCaptionActive(bool value);
    bool SkinLoaded() const;
    // The window's outer picture: the frame over the client colour.
    const TBitmap& FramePicture() const { return *FFrame; }
    // How the window gets its shape and its moves; the running application's unless a test
    // gives another before the window is shown.
    void UseWindowSystem(const TWindowSystem& system);

    void btnCloseClick();
    void imgCaptionPaint();

protected:
    void frmQbNoCaptionCreate(const QString& skinName);
    void FormKeyDown(QKeyEvent& event) override;
    void imgCaptionMouseDown(QMouseEvent& event);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void Resized() override;

private:
    void PaintFrame();
    void DragTo(QPoint globalPosition);

    std::unique_ptr<TBitmap> FSkin;
    TImageList* FCloseImages = nullptr;
    bool FCaptionActive = false;
    std::unique_ptr<TBitmap> FFrame;
    TWindowSystem FWindowSystem;
    QRegion FShape; // the frame's pixels that are not of the key colour
    // A drag that the window system does not run: where it started, on the screen and the window.
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FDragWindowStart;
};
