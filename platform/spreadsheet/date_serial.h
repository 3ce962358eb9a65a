#pragma once

#include <QDateTime>

namespace Spreadsheet {

// Date-times in workbooks are day numbers counted from 1899-12-30, with the
// time of day as the fraction. The wall-clock date and time are kept; no time
// zone is involved.
double serialFromDateTime(const QDateTime& dateTime);
// An invalid date-time for a serial outside the years 1 to 9999.
QDateTime dateTimeFromSerial(double serial);

// Whether a cell can show the serial as a date or a time: from day 0 to the
// end of 9999-12-31, as spreadsheets hold dates. A number outside has no
// date to show.
bool serialShowsAsDate(double serial);

}  // namespace Spreadsheet
