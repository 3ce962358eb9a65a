#include "platform/spreadsheet/sheet_table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "platform/spreadsheet/workbook.h"

namespace Spreadsheet {
namespace {

// Enough empty rows and columns to look like a sheet.
constexpr int kMinimumRows = 40;
constexpr int kRowStep = 200;
constexpr int kMinimumColumns = 12;

}  // namespace

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

SheetTableModel::~SheetTableModel() {
    if (sheet_) sheet_->removeObserver(this);
}

void SheetTableModel::setSheet(WorkbookPtr book, WorksheetPtr sheet) {
    if (sheet == sheet_ && book == book_) return;
    beginResetModel();
    if (sheet_) sheet_->removeObserver(this);
    book_ = std::move(book);
    sheet_ = std::move(sheet);
    if (sheet_) sheet_->addObserver(this);
    rows_ = sheet_ ? std::max(kMinimumRows, sheet_->data().cells.rowCount()) : 0;
    columns_ = sheet_ ? std::max(kMinimumColumns, sheet_->data().cells.columnCount()) : 0;
    endResetModel();
    emit columnWidthsChanged();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SheetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!sheet_ || !index.isValid()) return {};
    const int row = index.row() + 1, column = index.column() + 1;
    switch (role) {
        case Qt::DisplayRole:
            return sheet_->text(row, column).left(kMaxShownText);
        case Qt::FontRole: {
            const FontStyle font = sheet_->style(row, column).font;
            QFont qfont(font.name);
            qfont.setPointSizeF(font.size);
            qfont.setBold(font.bold);
            qfont.setItalic(font.italic);
            qfont.setUnderline(font.underline);
            return qfont;
        }
        case Qt::TextAlignmentRole: {
            const CellStyle style = sheet_->style(row, column);
            Qt::Alignment h = style.horizontal == HorizontalAlignment::Left                 ? Qt::AlignLeft
                              : style.horizontal == HorizontalAlignment::Center             ? Qt::AlignHCenter
                              : style.horizontal == HorizontalAlignment::Right              ? Qt::AlignRight
                              : std::holds_alternative<QString>(sheet_->value(row, column)) ? Qt::AlignLeft
                                                                                            : Qt::AlignRight;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole: {
            const CellStyle style = sheet_->style(row, column);
            if (style.hasFill) return QBrush(QColor(QRgb(0xFF000000u | style.fillColor)));
            return {};
        }
        default:
            return {};
    }
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(columnName(section)) : QVariant(section + 1);
}

void SheetTableModel::grow(int rows, int columns) {
    if (rows > rows_) {
        // Rows come in steps, as a spreadsheet shows empty rows below its last:
        // a view relays itself out once per step, not for every row written.
        rows = std::max(rows, rows_ + kRowStep);
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (columns > columns_) {
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    }
}

void SheetTableModel::cellsChanged(const CellRect& area) {
    if (area.wholeColumns) {
        grow(rows_, area.lastColumn + 1);
        emit columnWidthsChanged();
        return;
    }
    grow(area.lastRow + 1, area.lastColumn + 1);
    const QModelIndex first = index(area.firstRow, area.firstColumn);
    const QModelIndex last = index(area.lastRow, area.lastColumn);
    emit dataChanged(first, last);
    emit cellWritten(last);
}

}  // namespace Spreadsheet
