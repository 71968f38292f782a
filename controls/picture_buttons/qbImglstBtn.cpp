/*
 * Picks one image per button state from a borrowed image list and paints it over a plain colour.
 * OwnerDraw depends on FImageList, so each change of that pointer is followed by RecreateWnd,
 * which switches between this face and Qt's own.
 */
#include "controls/picture_buttons/qbImglstBtn.h"

#include "platform/draw/ImageList.h"

int ImageButtonIndex(const TImageIndexes& indexes, TImageButtonState state) {
    TImageIndexKind kind = ixButton;
    // Disabled goes before pressed, and pressed before hover. With indexes {3, 4, 0, -1, -1} a
    // disabled button takes ixClick because ixDisable is negative, and the 0 found there falls
    // back to image 3.
    if (!state.Enabled)
        kind = indexes[ixDisable] >= 0 ? ixDisable : ixClick;
    else if (state.Pressed)
        kind = ixClick;
    else if (state.MouseIn)
        kind = ixEnter;
    return indexes[kind] > 0 ? indexes[kind] : indexes[ixButton];
}

void PaintImageButton(TCanvas& canvas, int width, int height, TColor color, const TImageList* list,
                      int index) {
    // Pen and brush share the colour, so the rectangle shows no outline.
    canvas.Pen.Color = color;
    canvas.Brush.Color = color;
    canvas.Rectangle(0, 0, width, height);
    if (list)
        list->Draw(canvas, 0, 0, index);
}

TqbImageListButton::TqbImageListButton(QWidget* parent) : TqbPictureCButton(parent) {
    // The same call in the base constructor cannot reach this class's OwnerDraw. Only here does
    // the missing list turn the button over to Qt's painting.
    RecreateWnd();
}

void TqbImageListButton::SetImageList(TImageList* imageList) {
    // Must come before the new list is stored: otherwise the end of the old list would clear the
    // pointer to the new one.
    disconnect(FImageListGone);
    FImageList = imageList;
    if (imageList)
        FImageListGone =
            connect(imageList, &QObject::destroyed, this, [this] { ImageListRemoved(); });
    RecreateWnd();
}

void TqbImageListButton::ImageListRemoved() {
    FImageList = nullptr;
    FImageListGone = {};
    RecreateWnd();
}

void TqbImageListButton::SetIndex(TImageIndexKind kind, int index) {
    FIndexes[kind] = index;
    update();
}

void TqbImageListButton::DrawButton(const TDrawItemStruct& drawItem) {
    const int index =
        ImageButtonIndex(FIndexes, {.Enabled = (drawItem.itemState & ODS_DISABLED) == 0,
                                    .Pressed = (drawItem.itemState & ODS_SELECTED) != 0,
                                    .MouseIn = MouseIn()});
    TBitmap face(drawItem.rcItem.Width(), drawItem.rcItem.Height(), devicePixelRatioF());
    PaintImageButton(face.Canvas(), face.Width(), face.Height(), Color(), FImageList, index);
    DrawBitmapOn(*drawItem.hDC, 0, 0, face);
}

bool TqbImageListButton::PtInButton(int x, int y) {
    if (!FImageList || IndexMask() < 0)
        return true;
    TBitmap mask;
    // The point is looked up in the mask unchanged, as the face draws its image at (0, 0) too.
    FImageList->GetBitmap(IndexMask(), mask);
    // A point off the mask, or no mask picture at all, gives no pixel and counts as inside.
    const TColor pixel = mask.Canvas().Pixel(x, y);
    return pixel != clWhite;
}
