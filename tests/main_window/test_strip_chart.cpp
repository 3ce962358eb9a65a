/*
 * Tests the strip-chart helpers. They read each chart's settings from the Chart Settings group,
 * with defaults and range checks, and build the span caption. They add samples to a ChartControl:
 * the first fills every row, later ones roll, and bad values are refused; the axis follows the
 * scale mode, and the row count can grow. They also decide when a chart or the read-outs are due.
 * The fixture resets MainCharts state, reads chart 0's settings, cuts them to 4 points and sets up
 * the chart. addSample with index 0 then reads these settings and writes the axis bounds to both
 * the shared state and the chart.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <vector>

#include "main_window/main_chart_state.h"
#include "main_window/strip_chart.h"
#include "platform/chart_control.h"
#include "platform/settings_store.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_settings.h"

namespace {

class StripChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // MainCharts state is shared, so it is reset to keep bounds from an earlier test out of
        // this one.
        MainCharts::resetState();
        settingsOf() = StripChart::readSettings(0, QuantityFlow);
        // Four points keep the row lists short. The count is set before setUp, so the chart is
        // sized to it.
        settingsOf().PointCount = 4;
        StripChart::setUp(chart, settingsOf());
    }

    static ChartSettings& settingsOf() { return MainCharts::state().MainChartSettings[0]; }
    static double axisMin() { return MainCharts::state().MainChartAxisMin[0]; }
    static double axisMax() { return MainCharts::state().MainChartAxisMax[0]; }

    // Rows are numbered from 1, and each is read by making it the current row.
    std::vector<double> rows() {
        std::vector<double> values;
        for (int row = 1; row <= chart.rowCount(); ++row) {
            chart.setRow(row);
            values.push_back(chart.data().toDouble());
        }
        return values;
    }

    TempSettings settings;
    ChartControl chart;
};

}  // namespace

TEST(StripChartSettings, MissingKeysGiveTheDefaults) {
    TempSettings settings;
    const ChartSettings first = StripChart::readSettings(0, QuantityFlow);
    const ChartSettings second = StripChart::readSettings(1, QuantityTemperature);
    EXPECT_EQ(first.PointCount, 20);
    // With these defaults the span is 20 × 2 = 40.0 seconds.
    EXPECT_EQ(first.PeriodSeconds, 2.0);
    EXPECT_EQ(first.ScaleMode, ScaleAuto);
    EXPECT_FLOAT_EQ(first.MarginPercent, 0.2f);
    // The manual bounds default to 25 and 50, which the manual scale case relies on.
    EXPECT_FLOAT_EQ(first.ManualMin, 25.0f);
    EXPECT_FLOAT_EQ(first.ManualMax, 50.0f);
    EXPECT_EQ(first.PlotQuantity, QuantityFlow);
    EXPECT_EQ(second.PlotQuantity, QuantityTemperature);
    EXPECT_EQ(StripChart::spanCaption(first), "TIME ( 40" + QLocale().decimalPoint() + "0 secs )");
}

TEST(StripChartSettings, KeysCarryTheChartIndex) {
    TempSettings settings;
    // Keys end in the chart index. DataType1 set to 1 makes chart 1 plot the total, overriding the
    // quantity passed in.
    SettingsStore::set("Chart Settings", "NumPoints1", "50");
    SettingsStore::set("Chart Settings", "ChartSampleTime1", "0.5");
    SettingsStore::set("Chart Settings", "DataType1", "1");
    const ChartSettings second = StripChart::readSettings(1, QuantityTemperature);
    EXPECT_EQ(second.PointCount, 50);
    EXPECT_EQ(second.PlotQuantity, QuantityTotal);
    // 50 points × 0.5 s = 25.0 seconds.
    EXPECT_EQ(StripChart::spanCaption(second), "TIME ( 25" + QLocale().decimalPoint() + "0 secs )");
    // Chart 0 has its own keys, so it keeps the default 20.
    EXPECT_EQ(StripChart::readSettings(0, QuantityFlow).PointCount, 20);
}

TEST(StripChartSettings, StoredValuesTheBoxesWouldRefuseLoadAsTheDefaults) {
    // Each key with a value its box accepts at the edge, and values it refuses.
    const struct {
        const char* key;
        const char* accepted;
        double acceptedValue;
        std::vector<const char*> refused;
    } cases[] = {
        {"NumPoints", "1000", 1000, {"4.5", "1001", "1e308", "-20", "abc", ""}},
        {"ChartSampleTime", "0.5", 0.5, {"0.4", "10.5", "1e308", "-1e308", "inf", "0"}},
        {"VerticalMargin", "100", 100, {"100.5", "-0.1", "1e39", "nan"}},
        {"ChartMin", "-1000000", -1000000, {"-1000001", "-1e308"}},
        {"ChartMax", "1e6", 1000000, {"1000001", "1e308"}},
    };
    const auto field = [](const ChartSettings& s, const std::string& key) -> double {
        if (key == "NumPoints") return s.PointCount;
        if (key == "ChartSampleTime") return s.PeriodSeconds;
        if (key == "VerticalMargin") return s.MarginPercent;
        if (key == "ChartMin") return s.ManualMin;
        return s.ManualMax;
    };
    TempSettings settings;
    const ChartSettings defaults = StripChart::readSettings(0, QuantityFlow);
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key) + "0";
        SettingsStore::set("Chart Settings", key, c.accepted);
        EXPECT_EQ(field(StripChart::readSettings(0, QuantityFlow), c.key), c.acceptedValue) << c.key;
        for (const char* bad : c.refused) {
            SettingsStore::set("Chart Settings", key, bad);
            const ChartSettings loaded = StripChart::readSettings(0, QuantityFlow);
            EXPECT_EQ(field(loaded, c.key), field(defaults, c.key)) << c.key << "=" << bad;
            EXPECT_TRUE(std::isfinite(field(loaded, c.key)));
        }
        // The key is left at an accepted value before the next key is tried.
        SettingsStore::set("Chart Settings", key, c.accepted);
    }
    // readPeriod applies the same check on its own, so 1e308 gives the default 2.0.
    SettingsStore::set("Chart Settings", "ChartSampleTime0", "1e308");
    EXPECT_EQ(StripChart::readPeriod(0), 2.0);
}

TEST(StripChartSettings, TheSpanShowsOneDecimalWithoutGroupingOrLeadingZero) {
    const QString point = QLocale().decimalPoint();
    const struct {
        int points;
        double period;
        QString span;
    } cases[] = {
        {1000, 2, "2000" + point + "0"},
        {1, 0.5, point + "5"},
        {1, 0.25, point + "3"},  // halves round away from zero
    };
    for (const auto& c : cases) {
        ChartSettings s;
        s.PointCount = c.points;
        s.PeriodSeconds = c.period;
        EXPECT_EQ(StripChart::spanCaption(s), "TIME ( " + c.span + " secs )")
            << c.points << " x " << c.period;
    }
}

TEST_F(StripChartTest, TheFirstSampleFillsEveryPointAndLaterSamplesRoll) {
    EXPECT_TRUE(StripChart::isEmpty(chart));
    // The first sample fills all four rows.
    ASSERT_TRUE(StripChart::addSample(chart, 0, 10));
    EXPECT_EQ(rows(), (std::vector<double>{10, 10, 10, 10}));
    StripChart::addSample(chart, 0, 11);
    StripChart::addSample(chart, 0, 12.5);
    // Each later sample drops the oldest row and writes the last: 10,10,10,10 becomes 10,10,10,11
    // and then 10,10,11,12.5.
    EXPECT_EQ(rows(), (std::vector<double>{10, 10, 11, 12.5}));
    // In automatic mode the bounds are the lowest and highest samples, set on the chart with its
    // own autoscale turned off.
    EXPECT_DOUBLE_EQ(axisMin(), 10);
    EXPECT_DOUBLE_EQ(axisMax(), 12.5);
    EXPECT_FALSE(chart.yAxisAutoScale());
    EXPECT_DOUBLE_EQ(chart.yAxisMinimum(), 10);
    EXPECT_DOUBLE_EQ(chart.yAxisMaximum(), 12.5);
}

TEST_F(StripChartTest, ANoValueSampleLeavesTheChartAndItsBoundsAsTheyWere) {
    StripChart::addSample(chart, 0, 10);
    StripChart::addSample(chart, 0, 20);
    const auto before = rows();
    // NoValue, anything beyond it, and NaN are all refused with false.
    for (double bad : {StripChart::NoValue, StripChart::NoValue * 2, std::nan("")})
        EXPECT_FALSE(StripChart::addSample(chart, 0, bad));
    EXPECT_EQ(rows(), before);
    EXPECT_DOUBLE_EQ(chart.yAxisMinimum(), 10);
    EXPECT_DOUBLE_EQ(chart.yAxisMaximum(), 20);
}

TEST_F(StripChartTest, ASampleWhoseAxisCannotBeLabelledLeavesTheChartAndItsBoundsAsTheyWere) {
    const struct {
        ChartScaleMode mode;
        double first, bad;
    } cases[] = {
        {ScaleAuto, 10, 1e308},     {ScaleAuto, 10, 9e307},    {ScaleAuto, 10, -9e307},
        {ScaleAuto, 4e307, -4e307}, {ScaleAuto, 10, INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        settingsOf().ScaleMode = c.mode;
        StripChart::setUp(chart, settingsOf());
        ASSERT_TRUE(StripChart::addSample(chart, 0, c.first));
        const auto before = rows();
        const double low = axisMin(), high = axisMax();
        EXPECT_FALSE(StripChart::addSample(chart, 0, c.bad));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(axisMin(), low);
        EXPECT_EQ(axisMax(), high);
        EXPECT_EQ(chart.yAxisMaximum(), high);
    }
    // A chart emptied for a new start takes a value its axis can show as its first.
    StripChart::setUp(chart, settingsOf());
    // After setUp empties the chart, 1e308 is still refused and the chart stays empty, while 4e307
    // is taken as its first sample.
    EXPECT_FALSE(StripChart::addSample(chart, 0, 1e308));
    EXPECT_TRUE(StripChart::isEmpty(chart));
    EXPECT_TRUE(StripChart::addSample(chart, 0, 4e307));
}

TEST_F(StripChartTest, TheRangeFollowsTheScaleMode) {
    const struct {
        ChartScaleMode mode;
        std::vector<double> samples;
        double min, max;
        const char* why;
    } cases[] = {
        {ScalePercent, {100, 140}, 99.9, 100.1, "percent: around the first sample"},
        {ScalePercent, {0, 5}, -1, 1, "percent of a first sample of zero: one either side"},
        {ScaleManual, {70}, 25, 50, "manual: the set bounds, whatever the samples"},
        {ScaleAuto, {2000000, 2000005}, 1000000, 2000005, "automatic: never starts above a million"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        settingsOf().ScaleMode = c.mode;
        StripChart::setUp(chart, settingsOf());
        for (double sample : c.samples) StripChart::addSample(chart, 0, sample);
        EXPECT_NEAR(axisMin(), c.min, 1e-6);
        EXPECT_NEAR(axisMax(), c.max, 1e-6);
    }
}

TEST_F(StripChartTest, MorePointsRaiseTheCountAndANonLastCurrentRowWritesOnlyTheLastRow) {
    StripChart::addSample(chart, 0, 5);
    settingsOf().PointCount = 6;
    StripChart::addSample(chart, 0, 7);  // raises to 6 rows and rolls from the new last row
    // Raising to 6 appends two zero rows, giving 5,5,5,5,0,0; the roll then drops the first row
    // and writes 7 last.
    EXPECT_EQ(rows(), (std::vector<double>{5, 5, 5, 0, 0, 7}));
    StripChart::addSample(chart, 0, 8);
    EXPECT_EQ(rows(), (std::vector<double>{5, 5, 0, 0, 7, 8}));

    // With row 2 current, which is not the last row, the sample overwrites only row 6 (8 becomes
    // 9) without rolling.
    chart.setRow(2);
    StripChart::addSample(chart, 0, 9);
    EXPECT_EQ(rows(), (std::vector<double>{5, 5, 0, 0, 7, 9}));
}

TEST(StripChartDue, ALateChartTakesOneSampleAndThenCountsFromNow) {
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    QDateTime next = start.addSecs(2);
    // One second before the due time nothing is due.
    EXPECT_FALSE(StripChart::takeChartDue(next, 2, start.addSecs(1)));
    // At 0.1 s late, which is within a period, the due time steps on by one period to start + 4 s.
    EXPECT_TRUE(StripChart::takeChartDue(next, 2, start.addMSecs(2100)));
    EXPECT_EQ(next, start.addSecs(4));
    // At 58 s late the due time jumps to the tick's own time.
    EXPECT_TRUE(StripChart::takeChartDue(next, 2, start.addSecs(60)));
    EXPECT_EQ(next, start.addSecs(60));

    QDateTime readout = start;
    // The read-out due time steps on by only one half-second period even when 3 s late, so it
    // stays due on the next ticks until it catches up.
    EXPECT_TRUE(StripChart::takeReadoutDue(readout, 0.5, start.addSecs(3)));
    EXPECT_EQ(readout, start.addMSecs(500));  // catches up on the following ticks
}
