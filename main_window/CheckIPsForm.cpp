// The window's components, their places and settings.
#include "main_window/CheckIPs.h"

#include "controls/console/qbCrtPanel.h"
#include "main_window/ResultCellPaint.h"
#include "main_window/StandIns.h"
#include "platform/system/Timer.h"
#include "platform/ui/StringGrid.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <optional>

namespace {

constexpr TColor WindowColor = RGB(239, 239, 231);

// Labels size themselves to their text, so the design size holds only for the design font.
QLabel* AddLabel(QWidget* parent, const char* text, int left, int top, int width, int height,
                 const std::optional<TFontSpec>& font = std::nullopt) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (font)
        label->setFont(ToQFont(*font));
    label->setGeometry(left, top, width, height);
    label->resize(std::max(width, label->sizeHint().width()), height);
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap picture,
                       int left, int top, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, width, height);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(std::min(width, 32), std::min(height, 32)) - QSize(4, 4));
    return button;
}

} // namespace

void TfrmCheckIPs::CreateComponents() {
    // The frame's font, the desktop's tooltip font, is the window's: it is set at creation.
    SetClientSize(916, 733);
    SetColor(WindowColor);

    Panel1 = new QWidget(Client());
    Panel1->setGeometry(0, 20, 916, 61);
    Image1 = AddLabel(Panel1, "", 11, 7, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    Label1 = AddLabel(Panel1, "IP Scanner", 52, 5, 64, 13,
                      TFontSpec::Of("MS Sans Serif", 8, {.Bold = true}));
    Bevel1 = new QFrame(Panel1);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(52, 20, 764, 3);
    Label2 = AddLabel(Panel1,
                      "로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다.",
                      53, 26, 404, 13);
    Label3 =
        AddLabel(Panel1, "로컬 IP 를 확인하시고, [검색 시작] 버튼을 클릭하세요.", 53, 41, 283, 13);
    Label4 = AddLabel(Panel1, "로컬 IP", 596, 32, 37, 13);

    pnlTarnwick = new TLinkPanel(QString::fromStdString(FSystem.HomePageText), Panel1);
    pnlTarnwick->setGeometry(598, 5, 134, 15);
    pnlTarnwick->setCursor(Qt::PointingHandCursor);
    pnlTarnwick->setFont(ToQFont(TFontSpec::Of("Arial", 8, {.Bold = true})));
    pnlTarnwick->SetFontColor(clGray);
    pnlTarnwick->OnMouseEnter = [this] { pnlTarnwickMouseEnter(); };
    pnlTarnwick->OnMouseLeave = [this] { pnlTarnwickMouseLeave(); };
    pnlTarnwick->OnClick = [this] { pnlTarnwickClick(); };

    edtIP = new QLineEdit("edtIP", Panel1);
    edtIP->setGeometry(636, 30, 111, 21);

    btnSearch = AddButton(Panel1, QString::fromUtf8("검색 시작"), QStyle::SP_FileDialogContentsView,
                          756, 9, 106, 43);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    qbGradiButton1 = AddButton(Panel1, {}, QStyle::SP_DialogCloseButton, 865, 9, 46, 43);
    connect(qbGradiButton1, &QPushButton::clicked, this, [this] { qbGradiButton1Click(); });

    crt = new TqbCrtPanel(Client());
    crt->SetBounds(0, 81, 916, 90);
    crt->SetColor(clBlack);
    crt->SetCursorY(0);

    grd = new TStringGrid(Client());
    grd->setGeometry(0, 171, 916, 562);
    grd->SetShape(TResultCells::ColCount, TResultCells::RowCount, 60, 32);
    grd->SetColor(CellEmptyColor);
    grd->SetFont(TFontSpec::Of("MS Sans Serif", 8));
    grd->OnDrawCell = [this](TCanvas& canvas, int col, int row, const TRect& rect,
                             TGridDrawState state) { grdDrawCell(canvas, col, row, rect, state); };
    grd->OnClick = [this] { grdClick(); };

    tmrGrid = new TTimer(this);
    tmrGrid->SetInterval(300);
    tmrGrid->SetEnabled(false);
    tmrGrid->OnTimer = [this] { tmrGridTimer(); };

    setTabOrder(grd, btnSearch);
    setTabOrder(btnSearch, edtIP);
    setTabOrder(edtIP, qbGradiButton1);
    grd->setFocus();
}
