/*
 * Checks ChartSeries against a bare ChartControl. It covers how addPoint fills an empty chart,
 * rolls a full one and resizes to a new point count while keeping Bounds, and how rangeFor picks
 * the axis range for each scale mode. The helpers read and write rows through ChartSeries itself,
 * so values are seen as the series code stores them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "charts/chart_series.h"
#include "platform/chart_control.h"

namespace {

std::vector<double> rowsOf(ChartControl& chart) {
    std::vector<double> values;
    for (int row = 1; row <= chart.rowCount(); ++row) values.push_back(ChartSeries::rowValue(chart, row));
    return values;
}

void setRows(ChartControl& chart, const std::vector<double>& values) {
    chart.setRowCount(int(values.size()));
    for (int row = 1; row <= int(values.size()); ++row) ChartSeries::writeRow(chart, row, values[row - 1]);
}

// counting(1, 3) gives {1, 2, 3}.
std::vector<double> counting(int from, int count) {
    std::vector<double> values;
    for (int k = 0; k < count; ++k) values.push_back(from + k);
    return values;
}

}  // namespace

TEST(ChartSeries, AnEmptyChartFillsWithTheFirstValueAndAFullOneRolls) {
    ChartControl chart;
    ChartSeries::Bounds bounds;
    // An empty chart asked for 5 points gets five copies of the value, with the current row on the
    // last one.
    ChartSeries::addPoint(chart, 5, 7.5, bounds);
    EXPECT_EQ(rowsOf(chart), (std::vector<double>{7.5, 7.5, 7.5, 7.5, 7.5}));
    EXPECT_EQ(chart.row(), 5);
    EXPECT_EQ(bounds.lowest, 7.5);
    EXPECT_EQ(bounds.highest, 7.5);

    // With the current row on the last, the next point drops the oldest and lands in row 5; the
    // fresh Bounds cover the rows after the roll.
    chart.setRow(5);
    ChartSeries::Bounds rolled;
    ChartSeries::addPoint(chart, 5, 9, rolled);
    EXPECT_EQ(rowsOf(chart), (std::vector<double>{7.5, 7.5, 7.5, 7.5, 9}));
    EXPECT_EQ(chart.row(), 5) << "the next update finds the chart full again";
    EXPECT_EQ(rolled.lowest, 7.5);
    EXPECT_EQ(rolled.highest, 9);
}

TEST(ChartSeries, AChangedPointCountKeepsTheNewestPointsAndPadsWithTheOldest) {
    const struct {
        int oldCount;
        int newCount;
        int copiesOfOldest;  // at the start
        int firstKept;       // the oldest old point kept, 1-based
    } cases[] = {
        {300, 310, 9, 1},    // grows: 9 copies of the oldest, the 300 old points, the new value
        {300, 250, 0, 52},   // shrinks: the newest 249 old points, the new value
        {300, 300, 0, 2},    // unchanged, but the current row moved: same as a roll
        {1200, 1000, 0, 2},  // only 1000 points are carried over
    };
    for (const auto& c : cases) {
        ChartControl chart;
        setRows(chart, counting(1, c.oldCount));
        chart.setRow(1);
        ChartSeries::Bounds bounds;
        ChartSeries::addPoint(chart, c.newCount, -5, bounds);

        // Traced for 300 -> 310: nine 1s, then k runs from 1 while there are fewer than 309
        // values, adding 1 to 300, and -5 makes 310. For 300 -> 250, k adds 52 to 300, which is
        // 249 values, before -5.
        std::vector<double> expected(c.copiesOfOldest, 1.0);
        for (int k = c.firstKept; int(expected.size()) < c.newCount - 1; ++k) expected.push_back(k);
        expected.push_back(-5);
        EXPECT_EQ(rowsOf(chart), expected) << c.oldCount << " -> " << c.newCount;
        EXPECT_EQ(bounds.lowest, -5);
        // The old values count upward, so the highest is the newest old point, the one just before
        // -5.
        EXPECT_EQ(bounds.highest, expected[c.newCount - 2]);
    }
}

TEST(ChartSeries, RangeFollowsTheScaleMode) {
    ChartSettings s;
    s.MarginPercent = 2.0f;
    s.ManualMin = -3.5f;
    s.ManualMax = 12.0f;
    ChartSeries::Bounds bounds;
    bounds.take(1500000);
    bounds.take(2500000);
    const struct {
        int mode;
        double centre;
        double lower, upper;
    } cases[] = {
        {ScalePercent, 100, 99, 101},
        {ScalePercent, 0, -1, 1},  // whatever the margin
        {ScaleManual, 100, -3.5, 12},
        {ScaleAuto, 100, 1000000, 2500000},  // the lowest never starts above a million
        {7, 100, 1000000, 2500000},          // a mode outside the list scales as Auto
    };
    for (const auto& c : cases) {
        // In percent mode with a margin of 2, the cases expect 1 either side of a centre of 100,
        // and also ±1 at a centre of 0.
        s.ScaleMode = static_cast<int16_t>(c.mode);
        const ChartSeries::Range r = ChartSeries::rangeFor(s, c.centre, bounds);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << "mode " << c.mode << " centre " << c.centre;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << "mode " << c.mode << " centre " << c.centre;
    }
}
