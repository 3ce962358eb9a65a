#pragma once

#include <QString>

#include "platform/spreadsheet/read_limits.h"
#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet::XlsxReader {

// Reads an Office Open XML workbook: cell values (numbers, shared and inline
// strings; numbers under a date format become date-times), styles, column
// widths, row heights, merged cells, page set-up and sheet protection. A file
// that is missing or is not a workbook gives an error, and so does one beyond
// a bound of ReadLimits, with a cell text or number format longer than a
// sheet holds (kMaxCellText, kMaxFormatCodeLength), a row or column outside
// the sheet's limits or merged areas that overlap ("... is damaged: ...").
Result<WorkbookSnapshot> read(const QString& path);

}  // namespace Spreadsheet::XlsxReader
