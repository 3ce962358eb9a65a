#pragma once

#include <QDateTime>

namespace Spreadsheet {

// Date-times in workbooks are day numbers counted from 1899-12-30, with the
// time of day as the fraction. The wall-clock date and time are kept; no time
// zone is involved.
double serialFromDateTime(const QDateTime& dateTime);
QDateTime dateTimeFromSerial(double serial);

}  // namespace Spreadsheet
