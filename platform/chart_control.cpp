/*
 * ChartControl keeps one series as a vector of doubles, addressed through a 1-based current row.
 * Each write stores its value and calls scheduleRedraw, which posts a single zero-delay timer, so
 * many writes in a row lead to one redraw. redraw rebuilds the points with X = row number, sets
 * the X axis to span 1 to at least 2 with whole-number ticks, and takes Y either from the fixed
 * bounds or from the lowest and highest value. Either Y range is passed through drawable before
 * the axis gets it.
 */
#include "platform/chart_control.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPointF>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// The Y axis labels its ends and the quarters between.
constexpr int YTickCount = 5;

}  // namespace

// The chart, series and axes are built here; the series is attached to both axes, and redraw is
// called directly so an empty chart has its ranges before it first shows.
ChartControl::ChartControl(QWidget* parent) : QWidget(parent) {
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    series_ = new QLineSeries;
    chart_->addSeries(series_);
    xAxis_ = new QValueAxis;
    yAxis_ = new QValueAxis;
    yAxis_->setTickCount(YTickCount);
    xAxis_->setLabelFormat("%d");
    xAxis_->setTickType(QValueAxis::TicksDynamic);
    xAxis_->setTickAnchor(0);
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    series_->attachAxis(xAxis_);
    series_->attachAxis(yAxis_);

    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    redraw();
}

ChartControl::~ChartControl() = default;

void ChartControl::setRowCount(int count) {
    // A negative count is treated as 0; resize keeps the values of rows that remain.
    values_.resize(std::max(count, 0), 0.0);
    scheduleRedraw();
}

void ChartControl::setRow(int row) { row_ = row; }

QString ChartControl::data() const {
    // row_ counts from 1, so row 1 is values_[0]; rows outside 1 to rowCount read as "0".
    if (row_ < 1 || row_ > rowCount()) return QStringLiteral("0");
    // Seventeen significant digits are enough for the text to read back as the same double.
    return QString::number(values_[row_ - 1], 'g', 17);
}

void ChartControl::setData(const QString& value) {
    if (row_ < 1 || row_ > rowCount()) return;
    values_[row_ - 1] = value.trimmed().toDouble();
    scheduleRedraw();
}

double ChartControl::value() const {
    if (row_ < 1 || row_ > rowCount()) return 0.0;
    return values_[row_ - 1];
}

void ChartControl::setValue(double value) {
    if (row_ < 1 || row_ > rowCount()) return;
    values_[row_ - 1] = value;
    scheduleRedraw();
}

void ChartControl::refresh() { redraw(); }

void ChartControl::setTitleText(const QString& text) {
    title_ = text;
    chart_->setTitle(text);
}

void ChartControl::setXAxisTitle(const QString& text) {
    xTitle_ = text;
    xAxis_->setTitleText(text);
}

void ChartControl::setXAxisTitleVisible(bool visible) {
    xTitleVisible_ = visible;
    xAxis_->setTitleVisible(visible);
}

void ChartControl::setYAxisAutoScale(bool automatic) {
    yAuto_ = automatic;
    scheduleRedraw();
}

void ChartControl::setYAxisMinimum(double minimum) {
    yMin_ = minimum;
    scheduleRedraw();
}

void ChartControl::setYAxisMaximum(double maximum) {
    yMax_ = maximum;
    scheduleRedraw();
}

namespace {

struct Range {
    double low;
    double high;
};

// The rows are whole numbers, so the X axis ticks only whole numbers: steps of
// 1, 2, 5, 10, 20, ... with at most five steps across the span. Evenly spread
// ticks would label the span 1 to 2 of an empty chart "1 1 1 1 2".
double wholeTickInterval(int span) {
    // With span 19 (20 rows), the steps tried are 1 (covers 5), 2 (covers 10) and then 5 (covers
    // 25), so the ticks fall every 5 rows; span 1 gives a step of 1.
    constexpr int MostSteps = 5;
    for (double decade = 1;; decade *= 10)
        for (const double step : {1.0, 2.0, 5.0})
            if (span <= MostSteps * step * decade) return step * decade;
}

// A flat or reversed range would leave the axis without a scale.
Range drawable(double a, double b) {
    Range r{std::min(a, b), std::max(a, b)};
    // Equal bounds are widened by 1 on each side, so 3 and 3 become 2 to 4.
    if (r.low == r.high) {
        r.low -= 1.0;
        r.high += 1.0;
    }
    return r;
}

}  // namespace

bool ChartControl::canShowYRange(double a, double b) {
    // NaN or infinite bounds fail here, and so do bounds such as -1.7e308 and 1.7e308, whose span
    // times 4 overflows to infinity.
    const Range r = drawable(a, b);
    // The axis places its labels at min + i * (max - min) / (ticks - 1).
    return std::isfinite(r.low) && std::isfinite(r.high) &&
           std::isfinite((r.high - r.low) * (YTickCount - 1));
}

void ChartControl::restoreRows(const Rows& rows) {
    values_ = rows.values;
    row_ = rows.row;
    scheduleRedraw();
}

double ChartControl::shownYMinimum() const { return yAxis_->min(); }
double ChartControl::shownYMaximum() const { return yAxis_->max(); }

void ChartControl::scheduleRedraw() {
    // A redraw that is already posted covers this change too.
    if (redrawPending_) return;
    redrawPending_ = true;
    QTimer::singleShot(0, this, &ChartControl::redraw);
}

void ChartControl::redraw() {
    // The flag is cleared first so that a change made after this point posts a new redraw; refresh
    // calls this directly and needs no posted timer.
    redrawPending_ = false;
    QList<QPointF> points;
    points.reserve(values_.size());
    for (int i = 0; i < values_.size(); ++i) points.append(QPointF(i + 1, values_[i]));
    series_->replace(points);

    // Even with 0 or 1 rows the X axis covers 1 to 2, so its range never collapses to a single
    // value.
    const int lastRow = std::max(rowCount(), 2);
    xAxis_->setRange(1, lastRow);
    xAxis_->setTickInterval(wholeTickInterval(lastRow - 1));
    Range y{yMin_, yMax_};
    if (yAuto_) {
        if (values_.isEmpty()) {
            // An empty series on automatic scaling shows 0 to 1; a flat series, such as all 5,
            // becomes 4 to 6 through drawable.
            y = {0.0, 1.0};
        } else {
            const auto [lo, hi] = std::minmax_element(values_.cbegin(), values_.cend());
            y = {*lo, *hi};
        }
    }
    const Range shown = drawable(y.low, y.high);
    yAxis_->setRange(shown.low, shown.high);
}
