/*
 * Tests FlexGrid, a table addressed by 0-based row and column with text accessors, fixed heading
 * rows and columns, and column widths in twips. The tests check that text survives resizes only
 * inside the grid and that out-of-range cells and sizes are ignored. They also check that fixed
 * cells cannot be selected and that a mouse click makes a cell current for row(), col() and
 * text().
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/flex_grid.h"

TEST(FlexGrid, TextsStayInsideTheGridAcrossResizes) {
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setTextMatrix(0, 0, "Index");
    grid.setTextMatrix(3, 2, "7.5");
    EXPECT_EQ(grid.textMatrix(0, 0), "Index");
    EXPECT_EQ(grid.textMatrix(3, 2), "7.5");
    EXPECT_EQ(grid.textMatrix(1, 1), "");

    // Shrinking drops the cells that fall outside; growing back gives them empty.
    grid.setRows(2);
    // Shrinking to 2 rows drops row 3, so growing back to 4 gives it empty while row 0 keeps its
    // text.
    EXPECT_EQ(grid.textMatrix(3, 2), "");
    grid.setRows(4);
    EXPECT_EQ(grid.textMatrix(3, 2), "");
    EXPECT_EQ(grid.textMatrix(0, 0), "Index");

    grid.clearCells();
    EXPECT_EQ(grid.textMatrix(0, 0), "");
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.cols(), 3);
}

TEST(FlexGrid, CellsOutsideTheGridAreIgnored) {
    FlexGrid grid;
    grid.setRows(2);
    grid.setCols(2);
    // Negative indexes and indexes at or past the 2-by-2 size all read back empty after a write,
    // and none of them grows the grid.
    for (auto [row, col] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {100, 100}}) {
        grid.setTextMatrix(row, col, "x");
        EXPECT_EQ(grid.textMatrix(row, col), "") << row << "," << col;
    }
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 2);
    grid.setColWidth(5, 1500);
    EXPECT_EQ(grid.colWidth(5), 0);
    grid.setRows(-3);
    EXPECT_EQ(grid.rows(), 2);
}

TEST(FlexGrid, FixedRowsAndColumnsAreHeadingsThatCannotBeSelected) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    // With one fixed row and no fixed columns, row 0 is a heading that cannot be selected, while
    // row 1 can be.
    EXPECT_FALSE(grid.item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(grid.item(1, 0)->flags() & Qt::ItemIsSelectable);
    // Fewer rows than fixed ones leave only the rows there are fixed.
    grid.setFixedRows(5);
    // Asking for 5 fixed rows in a 3-row grid gives 3, and dropping to 1 row lowers the count to
    // 1.
    EXPECT_EQ(grid.fixedRows(), 3);
    grid.setRows(1);
    EXPECT_EQ(grid.fixedRows(), 1);
}

TEST(FlexGrid, WidthsInTwipsAndTheClickedCellIsCurrent) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    // 1400 twips is 93.3 pixels at 15 twips each; kept as 93 whole pixels, it reads back as 93 ×
    // 15 = 1395.
    grid.setColWidth(1, 1400);
    EXPECT_EQ(grid.colWidth(1), 1395);  // whole pixels of 15 twips
    grid.setColWidth(0, 500);
    grid.resize(400, 200);
    grid.show();
    // The click needs the grid on screen so that visualItemRect gives a real position in the
    // viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QSignalSpy clicks(&grid, &FlexGrid::clicked);
    grid.setTextMatrix(2, 1, "there");
    const QRect cell = grid.visualItemRect(grid.item(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(grid.text(), "there");

    // Only the current row moves; the column stays 1 from the click, so setText writes cell (1,
    // 1).
    grid.setRow(1);
    grid.setText("set");
    EXPECT_EQ(grid.textMatrix(1, 1), "set");
}
