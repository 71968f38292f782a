/*
 * Reads the window through Qt's accessibility interfaces, as a screen reader would, and checks
 * roles, names, focus and actions. The derived fixture gives the window a link text and an opener
 * that only counts, so following the link starts nothing outside the test. Names of cells depend
 * on the search: before one they hold just the host number, after Scan the whole address, the
 * state and a host name if found. Tests that send keys first make the window active.
 */
#include "CheckIPsFixture.h"

#include "controls/console/qbCrtPanel.h"
#include "controls/panels/qbFlat.h"
#include "controls/picture_buttons/qbImglstBtn.h"
#include "tests/RowName.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

namespace {

// Qt keeps the interface and owns it, so callers must not delete it.
QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The window as assistive tools read it; its link opens by counting.
class CheckIPsAccessibility : public CheckIPsFixture {
protected:
    // Open calls this before it builds the window. The opener captures the fixture, which outlives
    // the window because TearDown destroys the window first.
    void Configure(TCheckIPsSystem& system) override {
        system.HomePageText = "Lumvex help";
        system.OpenHomePage = [this](std::function<void()>) {
            ++Opened;
            return true;
        };
    }
    QString HostName(int host) {
        // cellAt takes the row first, then the column. A missing cell yields a text that fails the
        // comparison legibly instead of a null dereference.
        QAccessibleInterface* cell =
            Accessible(Window->grd)
                ->tableInterface()
                ->cellAt(TResultCells::RowOf(host), TResultCells::ColOf(host));
        return cell ? cell->text(QAccessible::Name) : QString("no cell");
    }
    // Keyboard focus needs an active window. A failed assertion here leaves only this helper, not
    // the test that called it.
    void ShowActive() {
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    int Opened = 0;
};

// It used to say 17 x 15 and hold 254 cells: the last one, the broadcast address, is a cell too.
TEST_F(CheckIPsAccessibility, GridIsATableOfAsManyCellsAsRowsTimesColumns) {
    QAccessibleInterface* grid = Accessible(Window->grd);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), "검색 결과");
    EXPECT_EQ(grid->tableInterface()->rowCount(), 17);
    EXPECT_EQ(grid->tableInterface()->columnCount(), 15);
    // 17 x 15 = 255 children, so headers or rows must not be added as children of their own.
    EXPECT_EQ(grid->childCount(), 255);
    // The broadcast state follows from the number alone and is known before a search; only the
    // address part changes after it.
    EXPECT_EQ(HostName(255), "255, 브로드캐스트");
    Scan();
    EXPECT_EQ(HostName(255), "192.0.2.255, 브로드캐스트");
}

TEST_F(CheckIPsAccessibility, CellsSayAddressStateAndName) {
    // Before the first search only the number is known.
    EXPECT_EQ(HostName(5), "5, 확인 전");
    Scan();
    EXPECT_EQ(HostName(3), "192.0.2.3, 사용 중, three.test");
    // This name holds a comma itself and must come through whole, although commas also part the
    // pieces of the spoken text.
    EXPECT_EQ(HostName(17), "192.0.2.17, 사용 중, printer,17.test");
    // No name found: the cell holds the address itself, which is not said twice.
    EXPECT_EQ(HostName(100), "192.0.2.100, 사용 중");
    EXPECT_EQ(HostName(6), "192.0.2.6, 사용 가능");
    EXPECT_EQ(HostName(254), "192.0.2.254, 사용 가능");
}

TEST_F(CheckIPsAccessibility, KeyboardMovesTheFocusedCell) {
    Scan();
    ShowActive();
    Window->grd->setFocus();
    // Column first, then row: column 1 of row 0 is host 2, so one step right lands on column 2,
    // host 3.
    Window->grd->SetCurrent(1, 0);
    QTest::keyClick(Window->grd, Qt::Key_Right);
    QAccessibleInterface* focused = Accessible(Window->grd)->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), "192.0.2.3, 사용 중, three.test");
    EXPECT_EQ(Window->grd->Col(), 2);
}

TEST_F(CheckIPsAccessibility, AddressBoxIsLabelledByItsLabel) {
    QAccessibleInterface* box = Accessible(Window->edtIP);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Name), "로컬 IP");
    // The name alone could be a copy of the label's text; the relation proves that the box is tied
    // to the label object.
    const auto labels = box->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), Window->Label4);
}

// Control is a function, not a widget, because the rows are made when the tests are registered,
// before a window exists. The lambdas capture nothing and state QWidget* as their return type, or
// they would not convert to this pointer.
struct TNamedControl {
    const char* Name;
    QWidget* (*Control)(TfrmCheckIPs&);
    QAccessible::Role Role;
    const char* AccessibleName;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class NamedControls : public CheckIPsAccessibility,
                      public ::testing::WithParamInterface<TNamedControl> {};

TEST_P(NamedControls, HaveTheirRoleAndName) {
    QAccessibleInterface* control = Accessible(GetParam().Control(*Window));
    EXPECT_EQ(control->role(), GetParam().Role);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(GetParam().AccessibleName));
}

// The link's expected name is the HomePageText set in Configure. Both close controls answer to the
// same name.
INSTANTIATE_TEST_SUITE_P(
    Window, NamedControls,
    ::testing::Values(
        TNamedControl{"SearchButton", [](TfrmCheckIPs& w) -> QWidget* { return w.btnSearch; },
                      QAccessible::Button, "검색 시작"},
        TNamedControl{"CloseButton", [](TfrmCheckIPs& w) -> QWidget* { return w.qbGradiButton1; },
                      QAccessible::Button, "닫기"},
        TNamedControl{"FrameCloseButton", [](TfrmCheckIPs& w) -> QWidget* { return w.btnClose; },
                      QAccessible::Button, "닫기"},
        TNamedControl{"Console", [](TfrmCheckIPs& w) -> QWidget* { return w.crt; },
                      QAccessible::Terminal, "검색 진행 상황"},
        TNamedControl{"Link", [](TfrmCheckIPs& w) -> QWidget* { return w.pnlTarnwick; },
                      QAccessible::Link, "Lumvex help"},
        TNamedControl{
            "Description", [](TfrmCheckIPs& w) -> QWidget* { return w.Label2; },
            QAccessible::StaticText,
            "로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다."}),
    RowName);

// Walks the focus from the address box to the link and on to the close button. The counter must
// rise by one for each key, and the link's colour must go back to gray once the focus has left it.
TEST_F(CheckIPsAccessibility, TabReachesTheLinkAndEnterOrSpaceOpensIt) {
    ShowActive();
    Window->edtIP->setFocus();
    QTest::keyClick(Window->edtIP, Qt::Key_Tab);
    // The keys below are sent to the link itself, so without this check they could pass though Tab
    // had gone elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), Window->pnlTarnwick);
    // Focused, it is drawn as under the pointer.
    EXPECT_EQ(Window->pnlTarnwick->Font().Color, clBlack);
    QTest::keyClick(Window->pnlTarnwick, Qt::Key_Return);
    EXPECT_EQ(Opened, 1);
    QTest::keyClick(Window->pnlTarnwick, Qt::Key_Space);
    EXPECT_EQ(Opened, 2);
    QTest::keyClick(Window->pnlTarnwick, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Window->qbGradiButton1);
    EXPECT_EQ(Window->pnlTarnwick->Font().Color, clGray);
}

TEST_F(CheckIPsAccessibility, LinkIsPressedThroughItsAction) {
    QAccessibleInterface* link = Accessible(Window->pnlTarnwick);
    ASSERT_NE(link->actionInterface(), nullptr);
    EXPECT_TRUE(
        link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // No events are processed before the count is read, so the action must open the link before
    // doAction returns.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Opened, 1);
}

} // namespace
