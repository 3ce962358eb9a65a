/*
 * Drives the main window's strip charts through ChartControl: maps a plot quantity to its register
 * and title, reads a chart's settings, and takes samples, filling an empty chart with the first
 * value and afterwards rolling its rows towards row 1. After each sample the Y axis is fixed from
 * the percent, manual or min/max scale, and the bounds and percent-scale centre are kept in
 * MainChartState under the chart's index.
 */
#include "main_window/strip_chart.h"

#include <array>
#include <cmath>

#include "link/number_format.h"
#include "main_window/main_chart_state.h"
#include "platform/chart_control.h"

namespace StripChart {
namespace {

struct QuantityInfo {
    int registerNumber;
    const char* title;
};

// Indexed by PlotQuantity; the registers match the read-outs' flow, total and temperature
// registers.
constexpr std::array<QuantityInfo, 3> Quantities{{
    {0, "FLOW"},
    {20, "TOTAL"},
    {12, "TEMPERATURE"},
}};

// Both helpers move the chart's current-row cursor to the row they touch, which roll later tests.
double rowValue(ChartControl& chart, int row) {
    chart.setRow(row);
    return chart.value();
}

void writeRow(ChartControl& chart, int row, double value) {
    chart.setRow(row);
    chart.setValue(value);
}

struct Tracker {
    double lowest = 1000000.0;
    double highest = -1000000.0;
    void take(double value) {
        if (value < lowest) lowest = value;
        if (value > highest) highest = value;
    }
};

void fill(ChartControl& chart, int points, double value, Tracker& tracker) {
    if (chart.rowCount() < points) chart.setRowCount(points);
    for (int row = 1; row <= points; ++row) writeRow(chart, row, value);
    tracker.take(value);
}

void roll(ChartControl& chart, int points, double value, Tracker& tracker) {
    // When the point count has grown, the chart lengthens and the cursor goes to its new last row,
    // so the shift below runs.
    if (chart.rowCount() < points) {
        chart.setRowCount(points);
        chart.setRow(chart.rowCount());
    }
    const int count = chart.rowCount();
    // After a fill or roll the cursor sits on the last row, so rows shift one place towards row 1,
    // the oldest drops out and the tracker sees the whole window; if the chart holds more rows
    // than points, only the last row is overwritten.
    if (chart.row() == points) {
        for (int row = 1; row <= count - 1; ++row) {
            const double moved = rowValue(chart, row + 1);
            writeRow(chart, row, moved);
            tracker.take(moved);
        }
        writeRow(chart, count, value);
        tracker.take(value);
    } else {
        writeRow(chart, count, value);
        tracker.take(rowValue(chart, count));
    }
}

struct AxisRange {
    double min = 0.0;
    double max = 0.0;
};

AxisRange rangeFor(int i, const Tracker& tracker) {
    const MainChartState& s = MainCharts::state();
    const ChartSettings& settings = s.MainChartSettings[i];
    switch (settings.ScaleMode) {
        // Centred on the value the chart was filled with: margin 10 and centre 50 give a half span
        // of 2.5, an axis of 47.5 to 52.5; a zero half span becomes 1.
        case ScalePercent: {
            double halfSpan = settings.MarginPercent * s.MainChartCentre[i] / 200.0;
            if (halfSpan == 0.0) halfSpan = 1.0;
            return {s.MainChartCentre[i] - halfSpan, s.MainChartCentre[i] + halfSpan};
        }
        case ScaleManual:
            return {settings.ManualMin, settings.ManualMax};
        // Any other mode takes the tracker's lowest and highest.
        default:
            return {tracker.lowest, tracker.highest};
    }
}

void applyRange(ChartControl& chart, int i, const AxisRange& range) {
    MainChartState& s = MainCharts::state();
    s.MainChartAxisMin[i] = range.min;
    s.MainChartAxisMax[i] = range.max;
    chart.setYAxisAutoScale(false);
    chart.setYAxisMinimum(range.min);
    chart.setYAxisMaximum(range.max);
}

}  // namespace

// Outside 0..2 this returns -1 and titleFor returns an empty title, which setUp does not apply.
int registerFor(int quantity) {
    if (quantity < 0 || quantity >= int(Quantities.size())) return -1;
    return Quantities[quantity].registerNumber;
}

QString titleFor(int quantity) {
    if (quantity < 0 || quantity >= int(Quantities.size())) return {};
    return QString::fromLatin1(Quantities[quantity].title);
}

QString spanCaption(const ChartSettings& settings) {
    // 100 points at 0.5 s give a span of 50 seconds.
    const double span = settings.PointCount * settings.PeriodSeconds;
    return QStringLiteral("TIME ( ") + NumberFormat::format(span, u"#.0") + QStringLiteral(" secs )");
}

ChartSettings readSettings(int i, int defaultQuantity) {
    namespace K = ChartSettingsKeys;
    namespace L = ChartSettingsLimits;
    ChartSettings s;
    s.PointCount =
        int16_t(ChartSettings::readWholeNumber(K::NumPoints, i, K::DefaultNumPoints, L::PointCount));
    s.PeriodSeconds = readPeriod(i);
    s.MarginPercent =
        float(ChartSettings::readNumber(K::VerticalMargin, i, K::DefaultVerticalMargin, L::MarginPercent));
    s.ScaleMode =
        ChartSettings::toShort(ChartSettings::read(K::VerticalMarginFixed, i, K::DefaultVerticalMarginFixed));
    s.ManualMin = float(ChartSettings::readNumber(K::ChartMin, i, K::DefaultChartMin, L::ManualBound));
    s.ManualMax = float(ChartSettings::readNumber(K::ChartMax, i, K::DefaultChartMax, L::ManualBound));
    s.PlotQuantity =
        ChartSettings::toShort(ChartSettings::read(K::DataType, i, QString::number(defaultQuantity)));
    return s;
}

double readPeriod(int i) {
    return ChartSettings::readNumber(ChartSettingsKeys::ChartSampleTime, i,
                                     ChartSettingsKeys::DefaultChartSampleTime,
                                     ChartSettingsLimits::PeriodSeconds);
}

// Dropping to zero rows and refreshing clears the drawn trace; ending on one row with the cursor
// on row 1 is what isEmpty looks for, so the next sample fills rather than rolls.
void empty(ChartControl& chart) {
    chart.setRow(1);
    chart.setRowCount(1);
    chart.setRowCount(0);
    chart.refresh();
    chart.setRowCount(1);
    chart.setRow(1);
}

// A one-point chart is in this state after every sample, so it is refilled and re-centred each
// time.
bool isEmpty(const ChartControl& chart) { return chart.row() == 1 && chart.rowCount() == 1; }

void setUp(ChartControl& chart, const ChartSettings& settings) {
    empty(chart);
    chart.setYAxisAutoScale(false);
    chart.setXAxisTitle(spanCaption(settings));
    chart.setXAxisTitleVisible(true);
    const QString title = titleFor(settings.PlotQuantity);
    if (!title.isEmpty()) chart.setTitleText(title);
}

bool addSample(ChartControl& chart, int i, double value) {
    if (value <= NoValue || std::isnan(value)) return false;
    MainChartState& s = MainCharts::state();
    const int points = s.MainChartSettings[i].PointCount;
    // Saved first so a range the chart cannot label can be undone, leaving the rows, the centre
    // and the stored bounds unchanged.
    const ChartControl::Rows before = chart.rows();
    const double centreBefore = s.MainChartCentre[i];
    Tracker tracker;
    if (isEmpty(chart)) {
        fill(chart, points, value, tracker);
        s.MainChartCentre[i] = value;
    } else {
        roll(chart, points, value, tracker);
    }
    const AxisRange range = rangeFor(i, tracker);
    if (!ChartControl::canShowYRange(range.min, range.max)) {
        // A value near the largest number would leave the axis unlabelled.
        chart.restoreRows(before);
        s.MainChartCentre[i] = centreBefore;
        return false;
    }
    applyRange(chart, i, range);
    return true;
}

QDateTime addSeconds(const QDateTime& time, double seconds) {
    return time.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

// Next moves one period on, or to now if that is still not ahead: next 10:00:00, period 1 s and
// now 10:00:05 give next 10:00:05, so a pause yields one sample, not a burst.
bool takeChartDue(QDateTime& next, double periodSeconds, const QDateTime& now) {
    if (!(now > next)) return false;
    next = addSeconds(next, periodSeconds);
    if (!(next > now)) next = now;
    return true;
}

// Next is not pulled up to now, so after a pause it stays due at each call until it passes now.
bool takeReadoutDue(QDateTime& next, double periodSeconds, const QDateTime& now) {
    if (!(now > next)) return false;
    next = addSeconds(next, periodSeconds);
    return true;
}

}  // namespace StripChart
