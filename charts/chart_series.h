#pragma once

#include "main_window/chart_settings.h"

class ChartControl;

// The series of a chart window: one point taken per update (fill, roll, or
// rewrite to a changed point count) and the Y range of its scale mode.
namespace ChartSeries {

// The largest number of old points a rewrite carries over.
inline constexpr int MaxKeptPoints = 1000;

// The lowest and highest value written, starting from 1000000 and -1000000,
// so an Auto range never starts above 1000000 nor ends below -1000000.
struct Bounds {
    double lowest = 1000000.0;
    double highest = -1000000.0;
    void take(double value);
};

struct Range {
    double lower = 0.0;
    double upper = 0.0;
};

// True for a read that gave a value worth drawing.
bool isDrawable(double value);

// Adds `value` to a chart of `points` points: an empty chart is filled with
// it, a full one rolls one place and appends it, and any other is rewritten to
// `points` points, keeping the newest old ones and padding the start with the
// oldest. Every value written is taken into `bounds`. The current row ends at
// the last row.
void addPoint(ChartControl& chart, int points, double value, Bounds& bounds);

// The Y range of the scale mode: percent around `centre`, the manual bounds,
// or (any other mode) the written bounds.
Range rangeFor(const ChartSettings& settings, double centre, const Bounds& bounds);

// Switches automatic scaling off and sets the bounds, minimum first.
void applyRange(ChartControl& chart, const Range& range);

// Row r's value as a number, the current row moving there.
double rowValue(ChartControl& chart, int row);
void writeRow(ChartControl& chart, int row, double value);

// Copies `from`'s rows into `to`; both end with their last row current.
void copyRows(ChartControl& from, ChartControl& to);

}  // namespace ChartSeries
