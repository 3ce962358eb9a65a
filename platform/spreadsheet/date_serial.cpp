#include "platform/spreadsheet/date_serial.h"

#include <cmath>

namespace Spreadsheet {
namespace {

constexpr double kMsPerDay = 86400000.0;
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();

}  // namespace

double serialFromDateTime(const QDateTime& dateTime) {
    const qint64 days = dateTime.date().toJulianDay() - kEpochJulianDay;
    return double(days) + dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime dateTimeFromSerial(double serial) {
    // Whole milliseconds, so that a value written and read back compares equal.
    const qint64 ms = qint64(std::llround(serial * kMsPerDay));
    qint64 days = ms / qint64(kMsPerDay);
    qint64 rest = ms % qint64(kMsPerDay);
    if (rest < 0) {
        rest += qint64(kMsPerDay);
        --days;
    }
    return QDateTime(QDate::fromJulianDay(kEpochJulianDay + days),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

}  // namespace Spreadsheet
