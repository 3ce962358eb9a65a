/*
 * Serves one sheet's cells to callers. Reads count rows and columns from 1. Changes come through
 * Range, which is a friend, and go through changeCells, changeStyle or setColumnWidth; each asks
 * checkWritable first and then tells every observer which area changed. book_ is the sheet's only
 * link to its workbook's style table. Once the workbook sets it to null on close, every check
 * fails and every style reads as the plain default.
 */
#include "platform/spreadsheet/worksheet.h"

#include <QLocale>
#include <algorithm>

#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/number_format.h"
#include "platform/spreadsheet/sheet_password.h"
#include "platform/spreadsheet/workbook.h"

namespace Spreadsheet {
namespace {

Status closedError() {
    return Status::failure(QStringLiteral("The workbook of this sheet has been closed."));
}

}  // namespace

Worksheet::Worksheet(Workbook* book, SheetData data) : book_(book), data_(std::move(data)) {}

Status Worksheet::activate() {
    if (!book_) return closedError();
    book_->setActiveSheet(this);
    return {};
}

Status Worksheet::protect(const QString& password) {
    if (!book_) return closedError();
    // Protecting again with the same password succeeds; only a different hash is refused.
    const std::uint16_t hash = SheetPassword::hash(password);
    if (data_.isProtected && data_.passwordHash != hash)
        return Status::failure(
            QStringLiteral("The sheet \"%1\" is already protected with another password.").arg(name()));
    data_.isProtected = true;
    data_.passwordHash = hash;
    return {};
}

Status Worksheet::unprotect(const QString& password) {
    if (!book_) return closedError();
    // A stored hash of 0 needs no password, so any text unprotects such a sheet; a sheet that is
    // not protected unprotects with any password as well.
    if (data_.isProtected && data_.passwordHash != 0 && SheetPassword::hash(password) != data_.passwordHash)
        return Status::failure(
            QStringLiteral("The password for the sheet \"%1\" is not correct.").arg(name()));
    data_.isProtected = false;
    data_.passwordHash = 0;
    return {};
}

Range Worksheet::range(const QString& reference) {
    return Range(shared_from_this(), parseReference(reference));
}

Range Worksheet::cells(int row, int column) { return Range(shared_from_this(), cellAt(row, column)); }

Value Worksheet::value(int row, int column) const {
    // Storage counts from 0, so cell (1, 1) is stored at (0, 0).
    const Cell* cell = data_.cells.find(row - 1, column - 1);
    if (!cell) return {};
    switch (cell->kind) {
        case ValueKind::Empty:
            return {};
        case ValueKind::Number:
            return cell->number;
        case ValueKind::Text:
            return cell->text;
        case ValueKind::DateTime:
            // A date-time is held as a serial number in number and becomes a QDateTime only when
            // it is read.
            return dateTimeFromSerial(cell->number);
    }
    return {};
}

QString Worksheet::text(int row, int column) const {
    const Cell* cell = data_.cells.find(row - 1, column - 1);
    if (!cell) return {};
    // Text is rendered with the current locale's decimal point, so 1.5 may show as "1,5".
    return NumberFormat::render(*cell, styleAt(cell->style).numberFormat, QLocale().decimalPoint().at(0));
}

CellStyle Worksheet::style(int row, int column) const {
    const Cell* cell = data_.cells.find(row - 1, column - 1);
    return cell ? styleAt(cell->style) : CellStyle{};
}

double Worksheet::columnWidth(int column) const { return data_.columnWidth(column - 1); }

const CellStyle& Worksheet::styleAt(int index) const {
    static const CellStyle plain;
    // A closed workbook, or an index outside the table, gives one shared default style instead of
    // failing.
    if (!book_ || index < 0 || std::size_t(index) >= book_->styles().styles().size()) return plain;
    return book_->styles().style(index);
}

void Worksheet::addObserver(SheetObserver* observer) { observers_.push_back(observer); }

void Worksheet::removeObserver(SheetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

Status Worksheet::checkWritable(const CellRect& area, bool cellsOnly) const {
    if (!book_) return closedError();
    if (!data_.isProtected) return {};
    // The message is built only when a change is actually refused.
    const auto refused = [&] {
        return Status::failure(
            QStringLiteral("%1 of the sheet \"%2\" cannot be changed while the sheet is protected.")
                .arg(rectName(area), name()));
    };
    // On a protected sheet, anything other than a cell change, such as a column width, is refused
    // outright.
    if (!cellsOnly) return refused();
    const int lastRow = area.wholeColumns ? data_.cells.rowCount() - 1 : area.lastRow;
    for (int row = area.firstRow; row <= lastRow; ++row)
        for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
            const Cell* cell = data_.cells.find(row, column);
            // A cell that is not stored yet counts as style 0, so it is refused whenever style 0
            // is locked.
            if (styleAt(cell ? cell->style : 0).locked) return refused();
        }
    return {};
}

Status Worksheet::changeCells(const CellRect& area, const std::function<void(Cell&)>& change) {
    if (Status s = checkWritable(area, true); !s) return s;
    // Whole columns reach only as far as the rows in use.
    const int lastRow = area.wholeColumns ? data_.cells.rowCount() - 1 : area.lastRow;
    for (int row = area.firstRow; row <= lastRow; ++row)
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            change(data_.cells.at(row, column));
    notify(area);
    return {};
}

Status Worksheet::changeStyle(const CellRect& area, const std::function<void(CellStyle&)>& change) {
    if (!book_) return closedError();
    StyleTable& styles = book_->styles();
    // Cells in a range mostly share one style: remember what each became.
    int lastFrom = -1, lastTo = 0;
    return changeCells(area, [&](Cell& cell) {
        if (cell.style != lastFrom) {
            CellStyle style = styles.style(cell.style);
            change(style);
            lastFrom = cell.style;
            lastTo = styles.intern(style);
        }
        cell.style = lastTo;
    });
}

Status Worksheet::setColumnWidth(const CellRect& area, double characters) {
    if (Status s = checkWritable(area, false); !s) return s;
    // The test is written as a negated range so that NaN, which fails every comparison, is refused
    // as well.
    if (!(characters >= 0 && characters <= 255))
        return Status::failure(
            QStringLiteral("A column width of %1 characters is not possible.").arg(characters));
    data_.columnWidths.set(area.firstColumn, area.lastColumn, characters);
    // Observers are told the full height of the affected columns, with the area marked as whole
    // columns.
    notify(CellRect{0, area.firstColumn, kMaxRows - 1, area.lastColumn, true});
    return {};
}

void Worksheet::notify(const CellRect& area) {
    // The loop runs over a copy so that an observer may add or remove observers while it is being
    // told.
    for (SheetObserver* observer : std::vector<SheetObserver*>(observers_)) observer->cellsChanged(area);
}

}  // namespace Spreadsheet
