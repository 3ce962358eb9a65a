/*
 * Tests ChartControl, a chart widget over a Qt Charts line series, through its row interface:
 * setRowCount sizes the series, setRow picks a 1-based row, and setData/data or setValue/value
 * write and read that row. The helpers reach into the child QChartView for the series and the
 * horizontal axis. The tests cover kept and emptied rows, rows out of range, the Y ranges the axis
 * can label, manual and automatic Y bounds, batched redraws, titles and whole-number row ticks.
 */
#include <gtest/gtest.h>

#include <QChartView>
#include <QCoreApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

#include "platform/chart_control.h"

namespace {

// Needs the chart to hold at least one series, since first() on an empty list is undefined.
QLineSeries* seriesOf(ChartControl& chart) {
    return qobject_cast<QLineSeries*>(chart.findChild<QChartView*>()->chart()->series().first());
}

QValueAxis* xAxisOf(ChartControl& chart) {
    return qobject_cast<QValueAxis*>(chart.findChild<QChartView*>()->chart()->axes(Qt::Horizontal).first());
}

void setRowValue(ChartControl& chart, int row, const QString& value) {
    chart.setRow(row);
    chart.setData(value);
}

}  // namespace

// Bounds come in either order; the cases accept finite spans up to about 4e307 and equal bounds,
// and they reject spans of 9e307 or more, infinities and NaN.
TEST(ChartControl, TellsTheYRangesItsAxisCanLabel) {
    const struct {
        double a, b;
        bool shown;
    } cases[] = {
        {0, 1, true},           {-1e6, 4e307, true},  {4e307, -1e6, true},
        {5, 5, true},           {-1e6, 1e308, false}, {-1e6, 9e307, false},
        {-5e307, 5e307, false}, {0, INFINITY, false}, {NAN, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartControl::canShowYRange(c.a, c.b), c.shown) << c.a << " to " << c.b;
}

// After growing from 3 to 5 rows, rows 1 and 3 keep their values and the new row 5 reads 0;
// shrinking to 0 and growing again leaves only zeros.
TEST(ChartControl, RowsKeepTheirValuesWhenTheCountGrowsAndZeroEmpties) {
    ChartControl chart;
    chart.setRowCount(3);
    setRowValue(chart, 1, "1.5");
    setRowValue(chart, 3, "-2.25e3");
    chart.setRowCount(5);
    chart.setRow(1);
    EXPECT_EQ(chart.data().toDouble(), 1.5);
    chart.setRow(3);
    EXPECT_EQ(chart.data().toDouble(), -2250.0);
    chart.setRow(5);
    EXPECT_EQ(chart.data().toDouble(), 0.0);

    chart.setRowCount(0);
    EXPECT_EQ(chart.rowCount(), 0);
    chart.setRowCount(2);
    chart.setRow(1);
    EXPECT_EQ(chart.data().toDouble(), 0.0);
}

TEST(ChartControl, DataGivesBackTheValueLastSetWithoutLoss) {
    ChartControl chart;
    chart.setRowCount(1);
    chart.setRow(1);
    // Seventeen significant digits round-trip a double exactly, so the stored text must not be cut
    // to fewer digits.
    const double value = 15234.801234567891;
    chart.setData(QString::number(value, 'g', 17));
    EXPECT_EQ(chart.data().toDouble(), value);
}

// Row 3 of 2 and row 0 are both out of range, so writing to them changes nothing: data reads "0",
// value reads 0, and the count stays 2.
TEST(ChartControl, RowsOutsideTheSeriesAreIgnored) {
    ChartControl chart;
    chart.setRowCount(2);
    setRowValue(chart, 3, "7");
    setRowValue(chart, 0, "7");
    EXPECT_EQ(chart.rowCount(), 2);
    chart.setRow(3);
    EXPECT_EQ(chart.data(), "0");
    chart.setValue(7);
    EXPECT_EQ(chart.value(), 0.0);
    EXPECT_EQ(chart.rowCount(), 2);
}

TEST(ChartControl, TheNumberFormOfTheDataIsTheSameValueAsItsText) {
    ChartControl chart;
    chart.setRowCount(2);
    chart.setRow(1);
    chart.setValue(15234.801234567891);
    EXPECT_EQ(chart.data().toDouble(), 15234.801234567891);
    setRowValue(chart, 2, "-2.25e3");
    EXPECT_EQ(chart.value(), -2250.0);
}

// With autoscale on, the values 10, 30 and 20 give exactly 10 to 30; with it off, the set bounds
// 25 and 50 are shown as they are.
TEST(ChartControl, ManualBoundsStayInForceAndAutoFollowsTheData) {
    ChartControl chart;
    chart.setRowCount(3);
    setRowValue(chart, 1, "10");
    setRowValue(chart, 2, "30");
    setRowValue(chart, 3, "20");
    chart.refresh();
    EXPECT_DOUBLE_EQ(chart.shownYMinimum(), 10.0);
    EXPECT_DOUBLE_EQ(chart.shownYMaximum(), 30.0);

    chart.setYAxisAutoScale(false);
    chart.setYAxisMinimum(25);
    chart.setYAxisMaximum(50);
    chart.refresh();
    EXPECT_DOUBLE_EQ(chart.shownYMinimum(), 25.0);
    EXPECT_DOUBLE_EQ(chart.shownYMaximum(), 50.0);

    // Equal bounds still give the axis a scale; reversed bounds are swapped.
    chart.setYAxisMinimum(5);
    chart.setYAxisMaximum(5);
    chart.refresh();
    // For equal bounds only the direction of the widening is checked, because the amount is left
    // to the control.
    EXPECT_LT(chart.shownYMinimum(), 5.0);
    EXPECT_GT(chart.shownYMaximum(), 5.0);
    chart.setYAxisMinimum(9);
    chart.setYAxisMaximum(3);
    chart.refresh();
    EXPECT_DOUBLE_EQ(chart.shownYMinimum(), 3.0);
    EXPECT_DOUBLE_EQ(chart.shownYMaximum(), 9.0);
}

TEST(ChartControl, ManyDataWritesAreDrawnWithOneSeriesReplace) {
    ChartControl chart;
    // Lets pending setup updates pass first, so only the twenty writes are counted; they must
    // merge into one pointsReplaced by the next event pass.
    QCoreApplication::processEvents();
    int replaces = 0;
    QObject::connect(seriesOf(chart), &QXYSeries::pointsReplaced, [&replaces] { ++replaces; });
    chart.setRowCount(20);
    for (int row = 1; row <= 20; ++row) setRowValue(chart, row, QString::number(row));
    QCoreApplication::processEvents();
    EXPECT_EQ(replaces, 1);
    ASSERT_EQ(seriesOf(chart)->count(), 20);
    // Point index 19 is row 20 at x 20, so a point's x coordinate is its 1-based row number.
    EXPECT_EQ(seriesOf(chart)->at(19), QPointF(20, 20));
}

TEST(ChartControl, TitlesAreShownOnTheChart) {
    ChartControl chart;
    chart.setTitleText("FLOW");
    chart.setXAxisTitle("TIME ( 40.0 secs )");
    EXPECT_EQ(chart.findChild<QChartView*>()->chart()->title(), "FLOW");
    EXPECT_EQ(xAxisOf(chart)->titleText(), "TIME ( 40.0 secs )");
    for (bool visible : {true, false}) {
        chart.setXAxisTitleVisible(visible);
        EXPECT_EQ(xAxisOf(chart)->isTitleVisible(), visible);
    }
}

TEST(ChartControl, TheRowAxisLabelsOnlyWholeRowNumbers) {
    ChartControl chart;
    for (int rows : {0, 1, 2, 3, 20, 300, 1000}) {
        chart.setRowCount(rows);
        chart.refresh();
        QValueAxis* axis = xAxisOf(chart);
        ASSERT_EQ(axis->tickType(), QValueAxis::TicksDynamic) << rows;
        const double interval = axis->tickInterval();
        EXPECT_GE(interval, 1) << rows;
        EXPECT_EQ(interval, std::floor(interval)) << rows;
        EXPECT_EQ(axis->tickAnchor(), std::floor(axis->tickAnchor())) << rows;
        // Ticks (and so labels) inside the shown rows: at least two, and few enough to read.
        const double first =
            std::ceil((axis->min() - axis->tickAnchor()) / interval) * interval + axis->tickAnchor();
        const int ticks = int(std::floor((axis->max() - first) / interval)) + 1;
        EXPECT_GE(ticks, 2) << rows;
        EXPECT_LE(ticks, 6) << rows;
    }
}
