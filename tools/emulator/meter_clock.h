#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The meter's real-time clock: a date and time of day that runs on from the
// moment it was set. Starts at the PC's local time.
class MeterClock {
  public:
    struct Fields {
        int year = 2000;  // four digits
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    MeterClock();

    // False, and the clock unchanged, for a date or time that does not exist.
    bool set(const Fields& fields);
    // A stopped clock keeps its time, so that a test can name what it shows.
    void setRunning(bool running);
    // The clock as the meter answers "T": "mm/dd/yy hh:mm:ss".
    std::string text() const;
    Fields now() const;

  private:
    using Steady = std::chrono::steady_clock;
    std::int64_t secondsNow() const;

    std::int64_t base_ = 0;  // the set time as seconds of a calendar without time zones
    Steady::time_point setAt_;
    bool running_ = true;
};
