#pragma once

#include <QString>

#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet::XlsxReader {

// A workbook whose part unpacks to more than this, or whose parts together do
// to more than the second, is refused as damaged: a few kilobytes of archive
// must not take the program's memory.
inline constexpr unsigned long long kMaxPartBytes = 16ull << 20;
inline constexpr unsigned long long kMaxWorkbookBytes = 64ull << 20;

// Reads an Office Open XML workbook: cell values (numbers, shared and inline
// strings; numbers under a date format become date-times), styles, column
// widths, row heights, merged cells, page set-up and sheet protection. A file
// that is missing or is not a workbook gives an error, and so does one with a
// part over the size limits, elements nested deeper than BoundedXmlReader
// takes, a cell text or number format longer than a sheet holds
// (kMaxCellText, kMaxFormatCodeLength) or a row or column outside the
// sheet's limits ("... is damaged: ...").
Result<WorkbookSnapshot> read(const QString& path);

}  // namespace Spreadsheet::XlsxReader
