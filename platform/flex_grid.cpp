/*
 * FlexGrid is a table widget whose first fixedRows_ rows and fixedCols_ columns are drawn as
 * headings: they use the button colour and cannot be selected. Cells are read and written as text
 * by row and column. When columnsFitTexts_ is set, a write only ever widens its column, using
 * CellTextWidths, which caches measurements per font. The cache is emptied on a font or style
 * change and gets the grid font back at the next measurement. Widths also go in and out in twips,
 * and picture paints the whole grid into an image.
 */
#include "platform/flex_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/cell_text_width.h"
#include "platform/twips.h"

// The grid starts with 2 rows and 2 columns.
FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(2, 2, parent), widths_(*this) {
    // The fixed rows and columns are the headings; the view's own stay hidden.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    styleAll();
    // A click on any cell is passed on as the argument-free clicked signal.
    connect(this, &QTableWidget::cellClicked, this, [this] { emit clicked(); });
}

bool FlexGrid::inside(int row, int col) const {
    return row >= 0 && col >= 0 && row < rowCount() && col < columnCount();
}

void FlexGrid::setRows(int rows) {
    if (rows < 0) return;
    setRowCount(rows);
    // The fixed count is lowered if the grid shrinks below it; styleAll then gives any new cells
    // items and restyles every cell.
    fixedRows_ = std::min(fixedRows_, rows);
    styleAll();
}

void FlexGrid::setCols(int cols) {
    if (cols < 0) return;
    setColumnCount(cols);
    fixedCols_ = std::min(fixedCols_, cols);
    styleAll();
}

void FlexGrid::setFixedRows(int rows) {
    // The count is held between 0 and the number of rows.
    fixedRows_ = std::clamp(rows, 0, rowCount());
    styleAll();
}

void FlexGrid::setFixedCols(int cols) {
    fixedCols_ = std::clamp(cols, 0, columnCount());
    styleAll();
}

QString FlexGrid::textMatrix(int row, int col) const {
    // A cell outside the grid, or one without an item, reads as empty text.
    if (!inside(row, col)) return {};
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    // itemAtCell creates a missing item, so a null result means only a cell outside the grid, and
    // the write is ignored.
    QTableWidgetItem* cell = itemAtCell(row, col);
    // The same text again is the common case of a refresh: nothing to measure.
    if (!cell || cell->text() == text) return;
    cell->setText(text);
    if (columnsFitTexts_) fitText(col, text);
}

void FlexGrid::changeEvent(QEvent* event) {
    // Measured widths and the padding depend on the font and style, so they are dropped here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) widths_.clear();
    QTableWidget::changeEvent(event);
}

int FlexGrid::neededWidth(const QString& text, int room) {
    // The grid draws every cell in its own font.
    constexpr int kGridFont = 0;
    // The font is added on first use, and again after a clear.
    if (!widths_.knowsFont(kGridFont)) widths_.addFont(kGridFont, font());
    // Given the column's current width as room, widthBeyond returns 0 once its bound shows the
    // text already fits, so callers only compare the result against the width.
    return widths_.widthBeyond(kGridFont, text, room);
}

void FlexGrid::fitText(int col, const QString& text) {
    const int width = neededWidth(text, columnWidth(col));
    // A result of 0 or any width that fits leaves the column as it is; columns never shrink here.
    if (width > columnWidth(col)) setColumnWidth(col, width);
}

void FlexGrid::fitColumn(int col, const QStringList& texts) {
    if (col < 0 || col >= columnCount()) return;
    int width = columnWidth(col);
    // Each text is measured against the widest width found so far, so texts that fit cost no exact
    // measurement.
    for (const QString& text : texts) width = std::max(width, neededWidth(text, width));
    if (width > columnWidth(col)) setColumnWidth(col, width);
}

int FlexGrid::widthForColumns() const {
    // The frame is counted on both sides, and the scroll bar's width unless that bar is always
    // off.
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c) width += columnWidth(c);
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return width;
}

int FlexGrid::colWidth(int col) const {
    if (col < 0 || col >= columnCount()) return 0;
    return columnWidth(col) * TwipsPerPixel;
}

void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= columnCount() || twips < 0) return;
    // When fitting is on, the column is then widened again as far as its texts need, so a width
    // set too narrow does not cut them off.
    setColumnWidth(col, Twips::toPixels(twips));
    if (!columnsFitTexts_) return;
    QStringList texts;
    for (int r = 0; r < rowCount(); ++r) texts << textMatrix(r, col);
    fitColumn(col, texts);
}

void FlexGrid::setRow(int row) {
    // The current column is kept, or column 0 is used when there is none (-1).
    if (row >= 0 && row < rowCount()) setCurrentCell(row, std::max(col(), 0));
}

void FlexGrid::setCol(int col) {
    if (col >= 0 && col < columnCount()) setCurrentCell(std::max(row(), 0), col);
}

void FlexGrid::clearCells() {
    // Items and their styling stay; only their text is emptied.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* cell = item(r, c)) cell->setText({});
}

QImage FlexGrid::picture(qreal scale) const {
    // Starting at 1 leaves room for the right and bottom border lines, which drawRect draws one
    // pixel beyond the last cell.
    int width = 1;
    int height = 1;
    for (int c = 0; c < columnCount(); ++c) width += columnWidth(c);
    for (int r = 0; r < rowCount(); ++r) height += rowHeight(r);
    // The image is sized in device pixels; its pixel ratio lets the painter keep working in the
    // grid's own units.
    QImage image(QSize(width, height) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(palette().base().color());
    QPainter painter(&image);
    painter.setFont(font());
    constexpr int Padding = 3;
    int top = 0;
    for (int r = 0; r < rowCount(); ++r) {
        int left = 0;
        for (int c = 0; c < columnCount(); ++c) {
            const QRect cell(left, top, columnWidth(c), rowHeight(r));
            // Heading cells get the same button colour that styleCell gives them on screen.
            if (r < fixedRows_ || c < fixedCols_) painter.fillRect(cell, palette().button());
            painter.setPen(palette().mid().color());
            painter.drawRect(cell);
            painter.setPen(palette().text().color());
            painter.drawText(cell.adjusted(Padding, 0, -Padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             textMatrix(r, c));
            left += columnWidth(c);
        }
        top += rowHeight(r);
    }
    return image;
}

QTableWidgetItem* FlexGrid::itemAtCell(int row, int col) {
    if (!inside(row, col)) return nullptr;
    if (!item(row, col)) {
        setItem(row, col, new QTableWidgetItem);
        // A new item is styled at once as a heading or a plain cell.
        styleCell(row, col);
    }
    return item(row, col);
}

void FlexGrid::styleCell(int row, int col) {
    QTableWidgetItem* cell = item(row, col);
    if (!cell) return;
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // A plain cell gets the default brush, so its background follows the view.
    cell->setBackground(fixed ? palette().button() : QBrush());
}

void FlexGrid::styleAll() {
    // Every cell gets an item, so that the fixed ones are drawn as headings
    // before anything is written into them.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
            styleCell(r, c);
        }
}
