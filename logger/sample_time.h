#pragma once

#include <QString>

// The sample time as the three lists of hours, minutes and seconds show it.
namespace SampleTime {

inline constexpr int MaxHours = 24;
inline constexpr int MaxMinutes = 60;
inline constexpr int MaxSeconds = 60;
inline constexpr int Largest = MaxHours * 3600 + MaxMinutes * 60 + MaxSeconds;  // 90060 s
inline constexpr int Default = 5;

struct Selection {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    bool operator==(const Selection&) const = default;
};

// Hours first, then minutes, each at most its list's last entry; seconds take what remains.
Selection split(int seconds);

// Positions as the lists give them (-1 for a list without a selection).
int total(const Selection& selection);

// A saved sample time: a whole number of seconds from 0 to Largest; anything
// else, which the lists could not show, is the default.
int fromSaved(const QString& text);

}  // namespace SampleTime
