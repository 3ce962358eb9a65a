/*
 * Keeps a settable calendar clock as a count of seconds on a calendar without time zones, plus the
 * steady-clock moment that count was taken, so the shown time runs on without following later
 * changes to the PC's clock. set checks fields and stores them through timegm. setRunning freezes
 * or resumes the clock by folding the elapsed time into the base. now and text turn the current
 * count back into fields with gmtime_r, which matches timegm, so no zone offset ever enters.
 */
#include "tools/emulator/meter_clock.h"

#include <cstdio>
#include <ctime>

namespace {

std::tm calendarOf(const MeterClock::Fields& f) {
    std::tm t{};
    // struct tm counts years from 1900 and months from 0: March 2024 becomes tm_year 124, tm_mon
    // 2.
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    return t;
}

}  // namespace

MeterClock::MeterClock() {
    const std::time_t pc = std::time(nullptr);
    std::tm local{};
    // The PC's local wall time is taken as zone-free fields, so the clock starts showing local
    // time without any conversion.
    localtime_r(&pc, &local);
    Fields f{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour,        local.tm_min,     local.tm_sec};
    set(f);
}

bool MeterClock::set(const Fields& f) {
    // The day has no upper bound here; the month-end check after timegm rejects a day past the
    // month's end.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
        f.minute > 59 || f.second < 0 || f.second > 59)
        return false;
    std::tm t = calendarOf(f);
    const std::time_t seconds = timegm(&t);
    // timegm moves a day past the month's end into the next month: no such date.
    if (t.tm_mday != f.day || t.tm_mon != f.month - 1) return false;
    base_ = seconds;
    setAt_ = Steady::now();
    return true;
}

void MeterClock::setRunning(bool running) {
    // The base takes the time shown now, before running_ changes, so stopping freezes that value
    // and resuming counts on from it.
    base_ = secondsNow();
    setAt_ = Steady::now();
    running_ = running;
}

std::int64_t MeterClock::secondsNow() const {
    if (!running_) return base_;
    return base_ + std::chrono::duration_cast<std::chrono::seconds>(Steady::now() - setAt_).count();
}

MeterClock::Fields MeterClock::now() const {
    const std::time_t seconds = static_cast<std::time_t>(secondsNow());
    std::tm t{};
    gmtime_r(&seconds, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string MeterClock::text() const {
    const Fields f = now();
    char text[32];
    // Only the year's last two digits appear: 2024 prints as "24".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", f.month, f.day, f.year % 100, f.hour,
                  f.minute, f.second);
    return text;
}
