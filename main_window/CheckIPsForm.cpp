// The window's components, their places and settings.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/gradient/qbGradiBtn.h"
#include "controls/gradient/qbGradiClrs.h"
#include "controls/panels/qbFlat.h"
#include "main_window/ResultCellPaint.h"
#include "platform/draw/ImageList.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/StatusText.h"
#include "platform/ui/StringGrid.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {

constexpr TColor WindowColor = RGB(239, 239, 231);
// The button pictures are drawn on this colour, which the image list leaves out.
constexpr TColor PictureKey = clFuchsia;

void SetBackground(QWidget& widget, TColor color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ToQRgb(color)));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QLabel* AddLabel(QWidget* parent, const QString& text, QRect bounds,
                 const std::optional<TFontSpec>& font = std::nullopt) {
    auto* label = new QLabel(text, parent);
    if (font) {
        label->setFont(ToQFont(*font));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(ToQRgb(font->Color)));
        label->setPalette(palette);
    }
    label->setGeometry(bounds);
    return label;
}

// Between the last ink of the address box's label and the box, the design leaves these blank
// pixels.
constexpr int LabelInkGap = 5;

// A label whose text came out wider than its place grows to the left and keeps its right edge;
// its ink ends the design's gap before the box at boxLeft (the address box's label, in English).
void GrowLeftToFit(QLabel& label, int boxLeft) {
    const QFontMetrics metrics = label.fontMetrics();
    const int needed = metrics.horizontalAdvance(label.text());
    if (needed <= label.width())
        return;
    const int right = label.geometry().right();
    const int left =
        std::min(boxLeft - 1 - LabelInkGap - metrics.tightBoundingRect(label.text()).right(),
                 right + 1 - needed);
    label.setGeometry(left, label.y(), right + 1 - left, label.height());
}

// A button picture from ":/icons/NAME-32.png", with its twice as fine NAME-64.png for screens
// of two device pixels per pixel.
void AddPicture(TImageList& list, const char* name) {
    TBitmap picture;
    picture.Assign(QImage(QStringLiteral(":/icons/%1-32.png").arg(QLatin1String(name))));
    const int index = list.AddMasked(picture, PictureKey);
    QImage fine(QStringLiteral(":/icons/%1-64.png").arg(QLatin1String(name)));
    fine.setDevicePixelRatio(2);
    picture.Assign(fine);
    list.AddResolution(index, picture, PictureKey);
}

struct TGradiButtonPlace {
    QRect Bounds;
    QString Caption;
    int CapX, CapY;
    int IconX, IconY;
    int ImageIndex;
};

void PlaceGradiButton(TqbGradiButton& button, const TGradiButtonPlace& place,
                      TqbGradiColors* colors, TImageList* images) {
    button.setGeometry(place.Bounds);
    button.setText(place.Caption);
    button.SetCapX(place.CapX);
    button.SetCapY(place.CapY);
    button.SetIconX(place.IconX);
    button.SetIconY(place.IconY);
    button.SetColors(colors);
    button.SetImages(images);
    button.SetImageIndex(place.ImageIndex);
}

void SetWindowColors(TqbGradiColors& colors) {
    using C = TqbGradiColors;
    const std::pair<C::TColorIndex, TColor> values[] = {
        {C::ciBegin, clWhite},
        {C::ciEnd, RGB(246, 246, 246)},
        {C::ciMouseInBegin, RGB(253, 247, 238)},
        {C::ciMouseInEnd, RGB(250, 235, 214)},
        {C::ciOutBright, clBlack},
        {C::ciOutShadow, clBlack},
        {C::ciOutBorder, clBlack},
        {C::ciSelected, RGB(69, 69, 69)},
        {C::ciMarkFace, RGB(69, 69, 69)},
        {C::ciDisaText, RGB(179, 186, 193)},
        {C::ciSelcText, clWhite},
        {C::ciDisabled, RGB(97, 97, 97)},
    };
    for (const auto& [index, value] : values)
        colors.SetColorValue(index, value);
}

} // namespace

void TfrmCheckIPs::CreateComponents() {
    // The frame's font, the desktop's tooltip font, is the window's: it is set at creation.
    SetClientSize(DesignClientWidth, DesignClientHeight);
    SetColor(WindowColor);
    // The task bar finds the program's icon through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("lumvex"));
    QIcon icon;
    for (const char* size : {"16", "32", "48", "64"})
        icon.addFile(QStringLiteral(":/icons/lumvex-%1.png").arg(size));
    setWindowIcon(icon);
    // The cells' tooltips keep the desktop's face and size, hinted to whole pixels: unhinted, a
    // full stop lies across two rows and columns of grey and reads as a comma.
    QFont tipFont = QToolTip::font();
    tipFont.setHintingPreference(QFont::PreferFullHinting);
    QToolTip::setFont(tipFont);

    qbGradiColors2 = new TqbGradiColors(this);
    SetWindowColors(*qbGradiColors2);
    ImageList1 = new TImageList(32, 32, this);
    AddPicture(*ImageList1, "search");
    AddPicture(*ImageList1, "close");

    Client()->setAccessibleName(tr("IP 검색"));
    imgCaption->setAccessibleName(tr("제목 표시줄"));
    Panel1 = new QWidget(Client());
    Panel1->setGeometry(0, 20, 916, 61);
    SetBackground(*Panel1, WindowColor);
    Panel1->setAccessibleName(tr("머리글"));
    Image1 = AddLabel(Panel1, "", QRect(11, 7, 32, 32));
    // The program icon at the screen's resolution: the 64-pixel picture where a pixel is two.
    Image1->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));
    Image1->setAccessibleName(tr("Lumvex 아이콘"));
    TFontSpec titleFont = TFontSpec::Of("MS Sans Serif", 8, {.Bold = true});
    titleFont.Color = clWindowText;
    Label1 = AddLabel(Panel1, tr("IP Scanner"), QRect(52, 5, 64, 13), titleFont);
    Bevel1 = new QFrame(Panel1);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(52, 20, 764, 3);
    Bevel1->setAccessibleName(tr("구분선"));
    Label2 = AddLabel(
        Panel1, tr("로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다."),
        QRect(53, 26, 404, 13));
    Label3 = AddLabel(Panel1, tr("로컬 IP 를 확인하시고, [검색 시작] 버튼을 클릭하세요."),
                      QRect(53, 41, 283, 13));
    Label4 = AddLabel(Panel1, tr("로컬 IP"), QRect(596, 32, 37, 13));

    pnlTarnwick = new TqbFlat(this, Panel1);
    pnlTarnwick->setGeometry(598, 5, 134, 15);
    pnlTarnwick->setCursor(Qt::PointingHandCursor);
    pnlTarnwick->SetColor(WindowColor);
    pnlTarnwick->SetAlignment(taLeftJustify);
    pnlTarnwick->SetBorder(0);
    pnlTarnwick->SetFillColor(fcBrightest);
    pnlTarnwick->SetCaption(QString::fromStdString(FSystem.HomePageText));
    TFontSpec linkFont = TFontSpec::Of("Arial", 8, {.Bold = true});
    linkFont.Color = clGray;
    pnlTarnwick->SetFont(linkFont);
    pnlTarnwick->OnMouseEnter = [this](TqbBox*) { pnlTarnwickMouseEnter(); };
    pnlTarnwick->OnMouseLeave = [this](TqbBox*) { pnlTarnwickMouseLeave(); };
    pnlTarnwick->OnClick = [this](TqbBox*) { pnlTarnwickClick(); };
    // Reached by Tab and pressed with Enter, black while it has the focus as under the pointer.
    pnlTarnwick->setFocusPolicy(Qt::TabFocus);
    pnlTarnwick->setAccessibleDescription(tr("도움말 페이지를 엽니다."));
    pnlTarnwick->OnEnter = [this](TqbBox*) { pnlTarnwickMouseEnter(); };
    pnlTarnwick->OnExit = [this](TqbBox* link) {
        if (!link->underMouse())
            SetLinkColor(clGray);
    };

    // The header's free space, right of the second line of the description.
    lblCounts = new TStatusText(Panel1);
    lblCounts->setGeometry(345, 41, 245, 13);
    lblCounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCounts->SetStatus({}, tr("검색 전"));
    edtFind = new QLineEdit(Panel1);
    edtFind->setGeometry(470, 22, 120, 19);
    edtFind->setPlaceholderText(tr("찾기"));
    edtFind->setAccessibleName(tr("찾기"));
    edtFind->hide();

    edtIP = new QLineEdit("edtIP", Panel1);
    edtIP->setGeometry(636, 30, 111, 21);
    GrowLeftToFit(*Label4, edtIP->x());
    Label4->setBuddy(edtIP);

    btnSearch = new TqbGradiButton(this, Panel1);
    PlaceGradiButton(*btnSearch, {QRect(756, 9, 106, 43), tr("검색 시작"), 46, 17, 8, 6, 0},
                     qbGradiColors2, ImageList1);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    qbGradiButton1 = new TqbGradiButton(this, Panel1);
    PlaceGradiButton(*qbGradiButton1, {QRect(865, 9, 46, 43), "", 46, 19, 7, 6, 1}, qbGradiColors2,
                     ImageList1);
    connect(qbGradiButton1, &QPushButton::clicked, this, [this] { qbGradiButton1Click(); });
    // It shows only a picture.
    qbGradiButton1->setAccessibleName(tr("닫기"));

    crt = new TqbCrtPanel(Client());
    crt->SetBounds(0, 81, 916, 90);
    crt->SetColor(clBlack);
    crt->SetCursorY(0);
    crt->setAccessibleName(tr("검색 진행 상황"));

    grd = new TStringGrid(Client());
    grd->setGeometry(0, 171, 916, 562);
    grd->SetShape(TResultCells::ColCount, TResultCells::RowCount, 60, 32);
    grd->SetColor(CellEmptyColor);
    TFontSpec gridFont = TFontSpec::Of("MS Sans Serif", 8);
    gridFont.Color = clWindowText;
    grd->SetFont(gridFont);
    grd->OnDrawCell = [this](TCanvas& canvas, int col, int row, const TRect& rect,
                             TGridDrawState state) { grdDrawCell(canvas, col, row, rect, state); };
    grd->OnClick = [this] { grdClick(); };
    grd->setAccessibleName(tr("검색 결과"));
    grd->OnCellName = [this](int col, int row) { return CellName(TResultCells::HostAt(col, row)); };
    grd->OnCellDescription = [this](int col, int row) {
        return CellHint(TResultCells::HostAt(col, row));
    };

    // Tab order: the grid, then the header's search button, address box, link and close button,
    // then the console, and round to the grid.
    setTabOrder(grd, btnSearch);
    setTabOrder(btnSearch, edtIP);
    setTabOrder(edtIP, pnlTarnwick);
    setTabOrder(pnlTarnwick, qbGradiButton1);
    setTabOrder(qbGradiButton1, crt);
    grd->setFocus();
}
