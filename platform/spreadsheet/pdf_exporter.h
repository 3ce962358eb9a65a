#pragma once

#include <QString>
#include <vector>

#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet::PdfExporter {

// Draws the range of the sheet as a PDF document: cell texts by their number
// formats, fonts, alignment, fills, borders, merged cells and column widths,
// on pages of the sheet's paper, scaled to the page width, with page breaks
// between rows. The file appears at path only once it is complete. Safe to
// run on a worker thread.
Status write(const SheetData& sheet, const std::vector<CellStyle>& styles, const CellRect& range,
             const QString& path);

}  // namespace Spreadsheet::PdfExporter
