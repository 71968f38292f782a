#pragma once

#include "controls/picture_buttons/qbPicCBtn.h"

#include <QMetaObject>

#include <array>

class TImageList;

// The five image indexes of a TqbImageListButton, in their property order.
enum TImageIndexKind { ixButton, ixEnter, ixClick, ixDisable, ixMask };
using TImageIndexes = std::array<int, 5>;

struct TImageButtonState {
    bool Enabled = true;
    bool Pressed = false;
    bool MouseIn = false;
};

// The index of the image a state shows: IndexClick pressed, IndexEnter under the pointer,
// IndexButton otherwise; disabled, IndexDisable unless it is negative, then IndexClick. A
// chosen index of 0 or less falls back to IndexButton.
int ImageButtonIndex(const TImageIndexes& indexes, TImageButtonState state);
// The face: the colour, and the image of the list over it at (0, 0).
void PaintImageButton(TCanvas& canvas, int width, int height, TColor color, const TImageList* list,
                      int index);

// A picture button that shows one image of an image list per state and may take its shape from
// a mask image (white is outside). Without an image list it is Qt's ordinary push button with its
// caption; the list is not owned, and a list that goes away leaves the button without one.
class TqbImageListButton : public TqbPictureCButton {
    Q_OBJECT

public:
    explicit TqbImageListButton(QWidget* parent = nullptr);

    TImageList* ImageList() const { return FImageList; }
    void SetImageList(TImageList* imageList);

    int Index(TImageIndexKind kind) const { return FIndexes[kind]; }
    void SetIndex(TImageIndexKind kind, int index);
    int IndexButton() const { return Index(ixButton); }
    int IndexEnter() const { return Index(ixEnter); }
    int IndexClick() const { return Index(ixClick); }
    int IndexDisable() const { return Index(ixDisable); }
    int IndexMask() const { return Index(ixMask); }
    void SetIndexButton(int index) { SetIndex(ixButton, index); }
    void SetIndexEnter(int index) { SetIndex(ixEnter, index); }
    void SetIndexClick(int index) { SetIndex(ixClick, index); }
    void SetIndexDisable(int index) { SetIndex(ixDisable, index); }
    void SetIndexMask(int index) { SetIndex(ixMask, index); }

protected:
    bool OwnerDraw() const override { return FImageList != nullptr; }
    void DrawButton(const TDrawItemStruct& drawItem) override;
    bool PtInButton(int x, int y) override;

private:
    void ImageListRemoved();

    TImageList* FImageList = nullptr;
    QMetaObject::Connection FImageListGone;
    TImageIndexes FIndexes = {-1, -1, -1, -1, -1};
};
