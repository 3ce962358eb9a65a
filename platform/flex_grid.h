#pragma once

#include <QImage>
#include <QTableWidget>

#include "platform/cell_text_width.h"

// A grid of text cells addressed by row and column from 0, whose first
// fixedRows() rows and fixedCols() columns are headings drawn apart from the
// rest. Rows and columns can be set at any time; texts of cells that stay
// inside the grid are kept. Reads and writes of a cell outside the grid do
// nothing (a read gives empty text), so a caller that races the grid's size
// never fails. Column widths are given in twips (15 to a pixel).
class FlexGrid : public QTableWidget {
    Q_OBJECT
  public:
    static constexpr int TwipsPerPixel = 15;

    explicit FlexGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int rows);
    int cols() const { return columnCount(); }
    void setCols(int cols);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int cols);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The current cell's text.
    QString text() const { return textMatrix(row(), col()); }
    void setText(const QString& text) { setTextMatrix(row(), col(), text); }

    int colWidth(int col) const;
    void setColWidth(int col, int twips);

    // Widens column `col` where one of `texts` would not show whole in it;
    // a column never narrows this way.
    void fitColumn(int col, const QStringList& texts);
    // With this on, every text written into a cell, and every text of a
    // column whose width is set, widens its column as fitColumn does, so that
    // no cell shows a cut text.
    void setColumnsFitTexts(bool on) { columnsFitTexts_ = on; }
    // The width in pixels at which the grid shows every column whole beside
    // its vertical scroll bar.
    int widthForColumns() const;

    // The current cell; -1 when the grid has none.
    int row() const { return currentRow(); }
    int col() const { return currentColumn(); }
    void setRow(int row);
    void setCol(int col);

    // Empties every cell; rows, columns and widths stay.
    void clearCells();

    // The whole grid drawn as a picture, every row and column whether scrolled
    // into view or not, at `scale` image pixels to a screen pixel (for print).
    QImage picture(qreal scale = 1) const;

  signals:
    // A cell was clicked; it is the current cell now.
    void clicked();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    bool inside(int row, int col) const;
    QTableWidgetItem* itemAtCell(int row, int col);
    void styleCell(int row, int col);
    void styleAll();

    // What the text needs beyond `room`, or 0 when it fits (see CellTextWidths).
    int neededWidth(const QString& text, int room);
    void fitText(int col, const QString& text);

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    bool columnsFitTexts_ = false;
    CellTextWidths widths_;
};
