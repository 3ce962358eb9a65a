#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

// The chart control of the windows: one series held as rows 1 to the row
// count, a current row that the data operations address, titles and a Y axis
// whose automatic scaling can be switched off. Changes are drawn together once
// control returns to the event loop, so a burst of data writes costs one redraw.
class ChartControl : public QWidget {
    Q_OBJECT
  public:
    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    int rowCount() const { return static_cast<int>(values_.size()); }
    // Rows that stay keep their values; new rows start at 0. A negative count empties the series.
    void setRowCount(int count);

    int row() const { return row_; }
    void setRow(int row);

    // The value of the current row as the text of a number ("." as the decimal
    // point). Reading a row that does not exist gives "0"; writing one is ignored.
    QString data() const;
    void setData(const QString& value);
    // The same as a number, without the text between: the form the charts'
    // own sample loops use, since a text round trip per row costs more than
    // drawing the chart.
    double value() const;
    void setValue(double value);

    void refresh();

    QString titleText() const { return title_; }
    void setTitleText(const QString& text);

    QString xAxisTitle() const { return xTitle_; }
    bool xAxisTitleVisible() const { return xTitleVisible_; }
    void setXAxisTitle(const QString& text);
    void setXAxisTitleVisible(bool visible);

    bool yAxisAutoScale() const { return yAuto_; }
    void setYAxisAutoScale(bool automatic);
    double yAxisMinimum() const { return yMin_; }
    double yAxisMaximum() const { return yMax_; }
    void setYAxisMinimum(double minimum);
    void setYAxisMaximum(double maximum);

    // The range the axis shows now (equal or reversed bounds are widened or swapped).
    double shownYMinimum() const;
    double shownYMaximum() const;
    // Whether the Y axis can label bounds from a to b: the labels step across
    // the span, and a span near the largest number overflows on the way.
    static bool canShowYRange(double a, double b);

    // The rows and the current row, to put back a change that cannot be shown.
    struct Rows {
        QVector<double> values;
        int row = 1;
    };
    Rows rows() const { return {values_, row_}; }
    void restoreRows(const Rows& rows);

  private:
    void scheduleRedraw();
    void redraw();

    QVector<double> values_;
    int row_ = 1;
    QString title_;
    QString xTitle_;
    bool xTitleVisible_ = false;
    bool yAuto_ = true;
    double yMin_ = 0.0;
    double yMax_ = 100.0;
    bool redrawPending_ = false;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QLineSeries* series_ = nullptr;
    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
};
