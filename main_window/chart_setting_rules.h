#pragma once

#include <QString>

#include "main_window/chart_settings.h"

// What the chart windows' setup boxes accept, judged on the ranges that the
// start-up read of the "Chart Settings" section uses too: a value saved from a
// window always loads back, and a value the boxes would refuse is never written.
namespace ChartSettingRules {

// The ranges are those of ChartSettingsLimits, which the start-up read of
// the settings uses; the points box accepts fewer points when it is left
// than on Enter.
inline constexpr int MaxPointsOnLeaving = 300;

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
