#include "platform/spreadsheet/date_serial.h"

#include <cmath>

namespace Spreadsheet {
namespace {

constexpr double kMsPerDay = 86400000.0;
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
// The first day after the last that a four-digit year holds.
const double kEndOfCalendar = double(QDate(10000, 1, 1).toJulianDay() - kEpochJulianDay);
const double kStartOfCalendar = double(QDate(1, 1, 1).toJulianDay() - kEpochJulianDay);

}  // namespace

double serialFromDateTime(const QDateTime& dateTime) {
    const qint64 days = dateTime.date().toJulianDay() - kEpochJulianDay;
    return double(days) + dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime dateTimeFromSerial(double serial) {
    // Also keeps the milliseconds below what a 64-bit count holds.
    if (!(serial >= kStartOfCalendar && serial < kEndOfCalendar)) return {};
    // Whole milliseconds, so that a value written and read back compares equal.
    const qint64 ms = qint64(std::llround(serial * kMsPerDay));
    qint64 days = ms / qint64(kMsPerDay);
    qint64 rest = ms % qint64(kMsPerDay);
    if (rest < 0) {
        rest += qint64(kMsPerDay);
        --days;
    }
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + days);
    // The last half millisecond rounds into the year 10000.
    if (date.year() > 9999) return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(rest)));
}

bool serialShowsAsDate(double serial) { return serial >= 0 && serial < kEndOfCalendar; }

}  // namespace Spreadsheet
