#pragma once

#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/cell_style.h"
#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/value.h"

namespace Spreadsheet {

// A cell or a rectangle of cells of a worksheet, named by an A1 reference or
// by row and column. Writing a value, a format or an alignment applies to
// every cell of the range; reading gives the first cell's. An invalid
// reference gives a range whose every operation fails with its error.
class Range {
  public:
    Range(WorksheetPtr sheet, Result<CellRect> rect);

    Status setValue(const QString& text);  // empty text empties the cell
    Status setValue(const char* text) { return setValue(QString::fromUtf8(text)); }
    Status setValue(double number);
    Status setValue(const QDateTime& dateTime);
    Status setNumberFormat(const QString& code);
    Status setHorizontalAlignment(HorizontalAlignment alignment);
    // The width of the range's columns, in characters of the standard font.
    Status setColumnWidth(double characters);

    // Writes the range as a PDF document and, when asked, shows it to the user.
    Status exportAsPdf(const QString& path, bool openAfterPublishing);

    Value value() const;
    QString text() const;  // as shown: the value by its number format
    Result<CellRect> rect() const { return rect_; }

  private:
    WorksheetPtr sheet_;
    Result<CellRect> rect_;
};

}  // namespace Spreadsheet
