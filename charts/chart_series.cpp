/*
 * Keeps a chart control's series as a window of the last `points` values and works out its Y
 * range. addPoint picks fill, roll or rewrite from the chart's state. Each of them writes through
 * writeRow and rowValue, which move the control's current row, and passes every value it writes to
 * the caller's Bounds, which rangeFor uses in Auto mode.
 */
#include "charts/chart_series.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "link/register_reads.h"
#include "main_window/strip_chart.h"
#include "platform/chart_control.h"

namespace ChartSeries {
namespace {

bool isEmptyChart(const ChartControl& chart) { return StripChart::isEmpty(chart); }

void fill(ChartControl& chart, int points, double value, Bounds& bounds) {
    chart.setRowCount(points);
    for (int row = 1; row <= points; ++row) writeRow(chart, row, value);
    bounds.take(value);
}

// Rows [a, b, c] with value d become [b, c, d]; the dropped value is not taken into bounds.
void roll(ChartControl& chart, double value, Bounds& bounds) {
    const int count = chart.rowCount();
    for (int row = 1; row < count; ++row) {
        const double moved = rowValue(chart, row + 1);
        writeRow(chart, row, moved);
        bounds.take(moved);
    }
    writeRow(chart, count, value);
    bounds.take(value);
}

void rewrite(ChartControl& chart, int points, double value, Bounds& bounds) {
    // The old values are copied out before the count changes.
    const int old = std::min(chart.rowCount(), MaxKeptPoints);
    std::vector<double> kept;
    kept.reserve(std::max(old, 0));
    for (int row = 1; row <= old; ++row) kept.push_back(rowValue(chart, row));
    chart.setRowCount(points);
    // Old rows [a, b, c, d] rewritten to 3 points: carried 2, padding 0, giving [c, d, value]; to
    // 6 points: carried 4, padding 1, giving [a, a, b, c, d, value].
    const int carried = std::min<int>(kept.size(), points - 1);
    const int padding = points - 1 - carried;
    int row = 1;
    for (; row <= padding; ++row) {
        writeRow(chart, row, kept.front());
        bounds.take(kept.front());
    }
    for (int k = int(kept.size()) - carried; k < int(kept.size()); ++k, ++row) {
        writeRow(chart, row, kept[k]);
        bounds.take(kept[k]);
    }
    writeRow(chart, points, value);
    bounds.take(value);
}

}  // namespace

void Bounds::take(double value) {
    if (value < lowest) lowest = value;
    if (value > highest) highest = value;
}

bool isDrawable(double value) { return value > Timer_wait::NoValueNumber && !std::isnan(value); }

double rowValue(ChartControl& chart, int row) {
    chart.setRow(row);
    return chart.value();
}

void writeRow(ChartControl& chart, int row, double value) {
    chart.setRow(row);
    chart.setValue(value);
}

// Roll needs the current row and the row count both at `points`, which every addPoint and copyRows
// leave while the count is unchanged.
void addPoint(ChartControl& chart, int points, double value, Bounds& bounds) {
    if (points < 1) return;
    if (isEmptyChart(chart)) {
        fill(chart, points, value, bounds);
    } else if (chart.row() == points && chart.rowCount() == points) {
        roll(chart, value, bounds);
    } else if (chart.rowCount() == 0) {
        fill(chart, points, value, bounds);
    } else {
        rewrite(chart, points, value, bounds);
    }
}

Range rangeFor(const ChartSettings& settings, double centre, const Bounds& bounds) {
    switch (settings.ScaleMode) {
        case ScalePercent: {
            // Margin 2 and centre 50 give a half-span of 0.5 and the range 49.5 to 50.5; a zero
            // half-span becomes 1 so the range never collapses.
            double halfSpan = settings.MarginPercent * centre / 200.0;
            if (halfSpan == 0.0) halfSpan = 1.0;
            return {centre - halfSpan, centre + halfSpan};
        }
        case ScaleManual:
            return {settings.ManualMin, settings.ManualMax};
        default:
            return {bounds.lowest, bounds.highest};
    }
}

void applyRange(ChartControl& chart, const Range& range) {
    chart.setYAxisAutoScale(false);
    chart.setYAxisMinimum(range.lower);
    chart.setYAxisMaximum(range.upper);
}

void copyRows(ChartControl& from, ChartControl& to) {
    const int count = from.rowCount();
    to.setRowCount(count);
    for (int row = 1; row <= count; ++row) writeRow(to, row, rowValue(from, row));
    from.setRow(count);
    to.setRow(count);
}

}  // namespace ChartSeries
