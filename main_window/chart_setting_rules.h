#pragma once

#include <QString>

#include "main_window/chart_settings.h"

// The ranges that the chart windows' setup boxes accept, in one place, so that
// whatever reads or writes the "Chart Settings" section judges a value the way
// the boxes do: a value saved from a window always loads back, and a value
// the boxes would refuse is never written.
namespace ChartSettingRules {

inline constexpr int MinPoints = 5;
inline constexpr int MaxPointsOnEnter = 1000;  // also the largest count a chart window keeps
inline constexpr int MaxPointsOnLeaving = 300;
inline constexpr float MinPeriodSeconds = 0.5f;
inline constexpr float MaxPeriodSeconds = 10.0f;
inline constexpr float ManualLimit = 1000000.0f;  // manual bounds lie within plus and minus this
inline constexpr float MinMarginPercent = 0.0f;
inline constexpr float MaxMarginPercent = 100.0f;

// A point count as the points box takes it: Enter accepts up to 1000 points,
// leaving the box up to 300.
bool pointCountAccepted(double count, bool onEnter = true);
bool periodAccepted(double seconds);
bool marginAccepted(double percent);
// A manual bound on its own, without the other bound.
bool manualBoundAccepted(double bound);
// The Min box: a bound not above the maximum. The Max box: above the minimum.
bool manualMinAccepted(double minimum, double maximum);
bool manualMaxAccepted(double maximum, double minimum);
bool quantityAccepted(int quantity);
bool scaleModeAccepted(int mode);

// Texts as the settings store keeps them: "." whatever the regional settings,
// no digit grouping. A single-precision value is written with 7 significant
// digits (2.2 gives "2.2"), a double with 15 (a period that passed through
// single precision, 2.2, gives "2.20000004768372").
QString singleText(float value);
QString doubleText(double value);

}  // namespace ChartSettingRules
