#include "controls/forms/qbGrayDialog.h"

#include "controls/forms/GrayDialogPaint.h"
#include "controls/picture_buttons/qbImglstBtn.h"
#include "platform/draw/ImageList.h"
#include "platform/draw/KeyRegion.h"
#include "platform/ui/PaintBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWindow>

namespace {

constexpr int CaptionBoxHeight = 20;
// The close button keeps this gap to the client area's right edge.
constexpr int CloseButtonGap = 2;

} // namespace

TfrmQbGrayDialog::TfrmQbGrayDialog(QWidget* parent, const QString& skinName)
    : TfrmQbNoCaption(parent), FFrame(std::make_unique<TBitmap>()) {
    imgCaption = new TPaintBox(Client());
    imgCaption->OnPaint = [this] { imgCaptionPaint(); };
    imgCaption->OnMouseDown = [this](QMouseEvent& event) { imgCaptionMouseDown(event); };
    imgCaption->OnMouseMove = [this](QMouseEvent& event) {
        if (FDragging)
            DragTo(event.globalPosition().toPoint());
    };
    imgCaption->OnMouseUp = [this](QMouseEvent& event) {
        if (FDragging && event.buttons() == Qt::NoButton)
            FDragging = false;
    };
    btnClose = new TqbImageListButton(Client());
    btnClose->setFocusPolicy(Qt::NoFocus);
    // It shows only a picture.
    btnClose->setAccessibleName(tr("닫기"));
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    move(434, 343);
    setWindowTitle(QStringLiteral("frmQbGrayDialog"));
    SetClientSize(378, 238);
    SetColor(RGB(239, 239, 231));
    SetFontSpec(TFontSpec{});
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    UseWindowSystem(CurrentWindowSystem());
    frmQbNoCaptionCreate(skinName);
}

// A compositor shows the desktop through the transparent pixels of the window; an X server
// without one cuts the window to its mask. The mask stays in both: it is where the pointer
// reaches the window.
void TfrmQbGrayDialog::UseWindowSystem(const TWindowSystem& system) {
    FWindowSystem = system;
    setAttribute(Qt::WA_TranslucentBackground, system.Composites);
    update();
}

TfrmQbGrayDialog::~TfrmQbGrayDialog() = default;

bool TfrmQbGrayDialog::SkinLoaded() const {
    return FSkin && !FSkin->Image().isNull();
}

void TfrmQbGrayDialog::frmQbNoCaptionCreate(const QString& skinName) {
    FCloseImages = new TImageList(CloseButtonSize, CloseButtonSize, this);
    const QImage skin(QStringLiteral(":/") + skinName);
    if (skin.isNull()) {
        // The rest of the creation is skipped: no frame, no strip, no close pictures.
        qWarning("The skin resource %s is missing.", qPrintable(skinName));
        return;
    }
    FSkin = std::make_unique<TBitmap>();
    FSkin->Assign(skin);
    FCloseImages->Clear();
    TBitmap picture(CloseButtonSize, CloseButtonSize);
    for (int i = 0; i < 3; ++i) {
        picture.Canvas().BitBlt(0, 0, CloseButtonSize, CloseButtonSize, FSkin->Canvas(),
                                CloseButtonSize * i, 0);
        FCloseImages->Add(picture);
    }
    btnClose->SetImageList(FCloseImages);
    btnClose->SetIndexButton(0);
    btnClose->SetIndexEnter(1);
    btnClose->SetIndexClick(2);
    SetFontSpec(FontSpecOf(QToolTip::font()));
    PaintFrame();
}

void TfrmQbGrayDialog::btnCloseClick() {
    SetModalResult(mrCancel);
    close();
}

void TfrmQbGrayDialog::FormKeyDown(QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape)
        SetModalResult(mrCancel);
}

void TfrmQbGrayDialog::SetCaptionActive(bool value) {
    FCaptionActive = value;
    imgCaption->repaint();
}

void TfrmQbGrayDialog::imgCaptionPaint() {
    if (!SkinLoaded())
        return;
    const TCaptionStrip strip{.Width = imgCaption->width(),
                              .Caption = windowTitle(),
                              .Font = FontSpec(),
                              .Active = FCaptionActive,
                              .Icon = windowIcon(),
                              .DevicePixelRatio = imgCaption->devicePixelRatioF()};
    TBitmap picture;
    PaintCaptionStrip(picture, *FSkin, strip);
    DrawBitmapOn(*imgCaption, 0, 0, picture);
}

void TfrmQbGrayDialog::imgCaptionMouseDown(QMouseEvent& event) {
    // Under Wayland and Xwayland the compositor moves the window. Elsewhere the window follows the
    // pointer itself until the button is released: on X11 the manager's move is not reliable
    // (openbox adds the window's own position to the drag) and a bare X server has none.
    if (FWindowSystem.ManagerMoves && windowHandle() && windowHandle()->startSystemMove())
        return;
    FDragging = true;
    FDragStart = event.globalPosition().toPoint();
    // Where the window is, from the press itself: its place on the screen less its place in the
    // window. Qt's own position can be stale under a manager that places the window (openbox
    // leaves it at 0,0). move() takes the frame's corner, which lies the frame's margins above
    // and to the left of the window.
    const QPoint windowOrigin = FDragStart - imgCaption->mapTo(this, event.position().toPoint());
    FDragWindowStart = windowOrigin - (geometry().topLeft() - pos());
}

void TfrmQbGrayDialog::DragTo(QPoint globalPosition) {
    move(FDragWindowStart + globalPosition - FDragStart);
}

bool TfrmQbGrayDialog::event(QEvent* event) {
    const bool result = TfrmQbNoCaption::event(event);
    if (event->type() == QEvent::WindowActivate)
        SetCaptionActive(true);
    else if (event->type() == QEvent::WindowDeactivate)
        SetCaptionActive(false);
    return result;
}

void TfrmQbGrayDialog::changeEvent(QEvent* event) {
    TfrmQbNoCaption::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && SkinLoaded())
        imgCaption->repaint();
}

void TfrmQbGrayDialog::Resized() {
    imgCaption->setGeometry(0, 0, ClientWidth(), CaptionBoxHeight);
    btnClose->setGeometry(ClientWidth() - CloseButtonGap - CloseButtonSize, 0, CloseButtonSize,
                          CloseButtonSize);
    PaintFrame();
}

// The frame is painted once per size, and the window's shape follows it.
void TfrmQbGrayDialog::PaintFrame() {
    if (!SkinLoaded())
        return;
    FFrame->Canvas().Brush.Color = Color();
    FFrame->SetSize(0, 0);
    FFrame->SetSize(width(), height());
    PaintGrayFrame(FFrame->Canvas(), *FSkin, width(), height());
    FShape = RegionWithoutColor(*FFrame, GrayDialogKeyColor);
    setMask(FShape);
    update();
}

void TfrmQbGrayDialog::paintEvent(QPaintEvent*) {
    // Drawn without smoothing, each pixel of the skin's frame a sharp block on a finer screen;
    // the key-coloured ones are left out, so a transparent window keeps them transparent.
    DrawBitmapOn(*this, 0, 0, *FFrame, FShape);
}
