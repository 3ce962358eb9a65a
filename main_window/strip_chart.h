#pragma once

#include <QDateTime>
#include <QString>

#include "main_window/chart_settings.h"

class ChartControl;

// The main window's strip charts: setting a chart up from its settings, adding
// one sample (fill, roll, Y range) and the due times of the samples. The state
// of chart i lives in MainCharts::state() at index i.
namespace StripChart {

// The result of a register read that got no value; such samples are skipped.
inline constexpr double NoValue = -1000000000.0;

// The register a quantity is read from; -1 for a value that names no quantity.
int registerFor(int quantity);
// "FLOW", "TOTAL", "TEMPERATURE"; empty for a value that names no quantity.
QString titleFor(int quantity);

// "TIME ( 40.0 secs )" for 20 points of 2 seconds.
QString spanCaption(const ChartSettings& settings);

// The settings of chart i from the settings store, quantity included.
ChartSettings readSettings(int chartIndex, int defaultQuantity);
// Its sample period alone.
double readPeriod(int chartIndex);

// Empties the chart (row count 1, current row 1), switches the Y axis's
// automatic scaling off and sets the axis and chart titles.
void setUp(ChartControl& chart, const ChartSettings& settings);
void empty(ChartControl& chart);
bool isEmpty(const ChartControl& chart);

// Adds one sample to chart i and applies its Y range. False, leaving the chart
// and its bounds as they were, for a no-value sample, one that is not a
// number, or one whose Y range the chart cannot show (ChartControl::canShowYRange).
bool addSample(ChartControl& chart, int chartIndex, double value);

// A due time that has passed moves on by the period; when it is still not
// later than now it becomes now, so a late chart takes one sample, not a burst.
// True when the time had passed.
bool takeChartDue(QDateTime& next, double periodSeconds, const QDateTime& now);

// The read-outs' due time moves on from its previous value only, so a loop
// that fell behind catches up on the following ticks.
bool takeReadoutDue(QDateTime& next, double periodSeconds, const QDateTime& now);

QDateTime addSeconds(const QDateTime& time, double seconds);

}  // namespace StripChart
