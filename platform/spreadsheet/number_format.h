#pragma once

#include <QChar>
#include <QString>

#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet::NumberFormat {

// True when the code shows its number as a date or a time ("m/d/yy h:mm:ss").
bool isDateFormat(const QString& code);

// The text that a cell shows: its value rendered by the workbook format code
// ("General", "0.00", "#,##0", "0%", "m/d/yy h:mm:ss", "@", sections split by
// ";", quoted and escaped literals), at most kMaxCellText characters.
// decimalPoint is the regional separator.
QString render(const Cell& cell, const QString& code, QChar decimalPoint = QLatin1Char('.'));
QString renderNumber(double value, const QString& code, QChar decimalPoint = QLatin1Char('.'));

}  // namespace Spreadsheet::NumberFormat
