/*
 * Each operation first returns the error of a reference that failed to resolve, then hands a
 * per-cell or per-style change to the worksheet. PDF export copies the sheet's data and the
 * workbook's styles into a worker task, waits for its result, and only on success asks the current
 * PdfOpener to show the file. Reads take the range's first cell.
 */
#include "platform/spreadsheet/range.h"

#include <QDebug>
#include <cmath>

#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/pdf_exporter.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worker_wait.h"
#include "platform/spreadsheet/worksheet.h"

namespace Spreadsheet {

Range::Range(WorksheetPtr sheet, Result<CellRect> rect) : sheet_(std::move(sheet)), rect_(std::move(rect)) {}

Status Range::setValue(const QString& text) {
    if (!rect_) return rect_.status();
    // Empty text stores an empty cell rather than an empty string; the number is zeroed in both
    // cases.
    return sheet_->changeCells(*rect_, [&text](Cell& cell) {
        cell.kind = text.isEmpty() ? ValueKind::Empty : ValueKind::Text;
        cell.text = text;
        cell.number = 0;
    });
}

Status Range::setValue(double number) {
    if (!rect_) return rect_.status();
    // NaN and infinities are refused before any cell changes.
    if (!std::isfinite(number))
        return Status::failure(QStringLiteral("A cell cannot hold a number that is not finite."));
    return sheet_->changeCells(*rect_, [number](Cell& cell) {
        cell.kind = ValueKind::Number;
        cell.text.clear();
        cell.number = number;
    });
}

Status Range::setValue(const QDateTime& dateTime) {
    if (!rect_) return rect_.status();
    if (!dateTime.isValid())
        return Status::failure(QStringLiteral("A cell cannot hold an invalid date and time."));
    // Stored as a serial number of kind DateTime, which date formats render as dates.
    const double serial = serialFromDateTime(dateTime);
    return sheet_->changeCells(*rect_, [serial](Cell& cell) {
        cell.kind = ValueKind::DateTime;
        cell.text.clear();
        cell.number = serial;
    });
}

Status Range::setNumberFormat(const QString& code) {
    if (!rect_) return rect_.status();
    return sheet_->changeStyle(*rect_, [&code](CellStyle& style) {
        // An empty code resets the cells to General.
        style.numberFormat = code.isEmpty() ? QStringLiteral("General") : code;
    });
}

Status Range::setHorizontalAlignment(HorizontalAlignment alignment) {
    if (!rect_) return rect_.status();
    return sheet_->changeStyle(*rect_, [alignment](CellStyle& style) { style.horizontal = alignment; });
}

Status Range::setColumnWidth(double characters) {
    if (!rect_) return rect_.status();
    return sheet_->setColumnWidth(*rect_, characters);
}

Status Range::exportAsPdf(const QString& path, bool openAfterPublishing) {
    if (!rect_) return rect_.status();
    Workbook* book = sheet_->workbook();
    // Without the workbook there are no styles to draw with.
    if (!book) return Status::failure(QStringLiteral("The workbook of this sheet has been closed."));
    // The drawing runs on a worker from a copy, so that the window stays alive.
    auto work = [data = sheet_->data(), styles = book->styles().styles(), rect = *rect_, path] {
        return PdfExporter::write(data, styles, rect, path);
    };
    // Holds another WorksheetPtr until the export returns.
    const WorksheetPtr keep = sheet_;
    Status status = runInWorker(std::move(work));
    // A viewer that cannot start is only logged; the export still reports success.
    if (status.ok() && openAfterPublishing && !PdfOpener::current().open(path))
        qWarning("No viewer could be started for the PDF file %s", qPrintable(path));
    return status;
}

Value Range::value() const {
    if (!rect_) return {};
    // The sheet's value and text take positions one above the rect's zero-based indices.
    return sheet_->value(rect_->firstRow + 1, rect_->firstColumn + 1);
}

QString Range::text() const {
    if (!rect_) return {};
    return sheet_->text(rect_->firstRow + 1, rect_->firstColumn + 1);
}

}  // namespace Spreadsheet
