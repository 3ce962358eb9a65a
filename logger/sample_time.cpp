/*
 * Converts a sample time between whole seconds and the three list selections, and reads a saved
 * text back as seconds.
 */
#include "logger/sample_time.h"

#include <algorithm>

namespace SampleTime {

Selection split(int seconds) {
    Selection s;
    // Example: 3725 s gives 1 h, then 2 min from the 125 s left, then 5 s.
    s.hours = std::min(seconds / 3600, MaxHours);
    int rest = seconds - s.hours * 3600;
    s.minutes = std::min(rest / 60, MaxMinutes);
    s.seconds = rest - s.minutes * 60;
    return s;
}

int total(const Selection& s) { return s.hours * 3600 + s.minutes * 60 + s.seconds; }

int fromSaved(const QString& text) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok || seconds < 0 || seconds > Largest) return Default;
    return seconds;
}

}  // namespace SampleTime
