/*
 * Checks how a string grid presents itself to assistive tools: as a table whose children are the
 * named cells, row by row. Names and descriptions come from the grid's callbacks, while position,
 * focus and selection must match what the grid draws and where its current cell is. The grid's own
 * calls take the column first, cellAt takes the row first.
 */
#include "platform/ui/StringGrid.h"
#include "tests/TestApp.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4 x 3 grid whose last cell has no name, as the result grid's 255th is no address.
class StringGridAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.setGeometry(10, 20, 200, 100);
        Grid.SetShape(4, 3, 40, 20);
        Grid.OnCellName = [](int col, int row) {
            return col == 3 && row == 2 ? QString() : QString("c%1r%2").arg(col).arg(row);
        };
        Grid.OnCellDescription = [](int col, int row) {
            return QString("about %1,%2").arg(col).arg(row);
        };
    }

    QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(&Grid); }

    // Members are built in the order they are declared, and a QWidget needs the application to
    // exist, so this stays above Grid.
    TApplicationFirst AppFirst;
    TStringGrid Grid;
};

TEST_F(StringGridAccessibleTest, IsATableOfTheNamedCells) {
    QAccessibleInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 3);
    EXPECT_EQ(table->tableInterface()->columnCount(), 4);
    // 4 x 3 gives 12 cells, less the one without a name. That cell, row 2 and column 3, is also
    // null when asked for by position.
    EXPECT_EQ(table->childCount(), 11);
    EXPECT_EQ(table->tableInterface()->cellAt(2, 3), nullptr);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "c2r1");
    EXPECT_EQ(cell->text(QAccessible::Description), "about 2,1");
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 2);
    EXPECT_EQ(cell->parent(), table);
    // Asked again, the same cell.
    EXPECT_EQ(table->tableInterface()->cellAt(1, 2), cell);
}

TEST_F(StringGridAccessibleTest, ChildrenRunRowByRowAndFindTheirIndex) {
    QAccessibleInterface* table = Table();
    std::vector<QString> names;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(table->indexOfChild(child), i);
        names.push_back(child->text(QAccessible::Name));
    }
    EXPECT_EQ(names.front(), "c0r0");
    // Four columns fill indexes 0 to 3, so 4 starts row 1. The last child is c2r2, since c3r2 has
    // no name.
    EXPECT_EQ(names[4], "c0r1");
    EXPECT_EQ(names.back(), "c2r2");
    EXPECT_EQ(table->child(11), nullptr);
}

TEST_F(StringGridAccessibleTest, CellsLieWhereTheyAreDrawn) {
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    const TRect drawn = Grid.CellRect(1, 2);
    const QRect cell = Table()->tableInterface()->cellAt(2, 1)->rect();
    // CellRect counts from the grid's corner, while accessible rectangles are in screen
    // coordinates, hence the mapping.
    EXPECT_EQ(cell, QRect(Grid.mapToGlobal(QPoint(drawn.Left, drawn.Top)),
                          QSize(drawn.Width(), drawn.Height())));
    EXPECT_EQ(Table()->childAt(cell.center().x(), cell.center().y()),
              Table()->tableInterface()->cellAt(2, 1));
}

TEST_F(StringGridAccessibleTest, TheCurrentCellIsSelectedAndFocusedWithTheGrid) {
    Grid.show();
    Grid.activateWindow();
    // A widget has keyboard focus only in the active window, so the focus checks must wait for
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Grid));
    Grid.setFocus();
    // The two keys move the current cell from column 0, row 0 to column 1, row 1.
    QTest::keyClick(&Grid, Qt::Key_Right);
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);
    QAccessibleInterface* current = Table()->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), "c1r1");
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(Table()->tableInterface()->cellAt(0, 0)->state().selected);
    // The current cell is the entire selection, not one of several.
    EXPECT_EQ(Table()->tableInterface()->selectedCells(), QList{current});
}

} // namespace
