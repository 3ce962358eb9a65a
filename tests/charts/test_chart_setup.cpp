/*
 * Tests the setup boxes of a chart window. Each case types a text into a box and confirms it on
 * Enter or on leaving, then checks the box's text and that chart's working settings. Save is
 * checked through the keys written to the "Chart Settings" section and through the settings read
 * back from them. working(i) changes as soon as a box accepts a value. inForce(i), the main
 * window's strip chart and its axis label are expected to change only after btnSave_Click.
 * Expected numbers use the locale's decimal point, built by regional().
 */
#include <QLocale>

#include "main_window/strip_chart.h"
#include "platform/settings_store.h"
#include "tests/charts/chart_window_fixture.h"

namespace {

// Replaces every '.' with the locale's decimal point, so "2.0" becomes "2,0" under a comma locale.
// Because all dots are replaced, it suits single numbers only.
QString regional(const char* plain) { return QString(plain).replace('.', QLocale().decimalPoint()); }

QString stored(const char* key) { return SettingsStore::get("Chart Settings", key, "<none>"); }

}  // namespace

TEST_F(ChartWindowTest, ThePointsBoxAcceptsUpTo1000OnEnterAndUpTo300OnLeaving) {
    open();
    Form_Chart& w = chart(0);
    // Each case starts from 20 points, so a refusal shows up as a box reset to "20" with 20 kept.
    // "500" passes on Enter but not on leaving, where the limit is 300. "abc" is the only refusal
    // that leaves its text in the box.
    const struct {
        const char* typed;
        bool onEnter;
        const char* shown;
        int kept;
    } cases[] = {
        {"500", true, "500", 500}, {"500", false, "20", 20},   {"4", true, "20", 20},
        {"1001", true, "20", 20},  {"300", false, "300", 300}, {"301", false, "20", 20},
        {"4.5", true, "20", 20},                               // to the even neighbour: 4, refused
        {"5.5", true, "6", 6},     {"70000", true, "20", 20},  // too large for the count's type
        {"abc", true, "abc", 20},                              // not numeric: the text stays
        {"abc", false, "abc", 20},
    };
    for (const auto& c : cases) {
        // Resets the kept count before every case, so a refusal is seen as 20 and not as the
        // previous case's value.
        working(0).PointCount = 20;
        c.onEnter ? enter(w.txtNumPoints, c.typed) : leave(w.txtNumPoints, c.typed);
        EXPECT_EQ(w.txtNumPoints->text(), c.shown) << c.typed << (c.onEnter ? " Enter" : " leaving");
        EXPECT_EQ(working(0).PointCount, c.kept) << c.typed << (c.onEnter ? " Enter" : " leaving");
    }

    // On its own, leaving with "500" is refused. Leaving right after an accepted Enter, with the
    // box's unchanged text, must not judge the count again.
    working(0).PointCount = 20;
    enter(w.txtNumPoints, "500");
    leave(w.txtNumPoints, w.txtNumPoints->text());
    EXPECT_EQ(working(0).PointCount, 500) << "a count accepted on Enter survives leaving the box";
    // The window's label is points times period: 500 points at the default 2 s give 1000.0 s. The
    // main window's label keeps 20 × 2 = 40.0 s until a save.
    EXPECT_EQ(w.lbl_XAxis->text(), "TIME ( " + regional("1000.0") + " secs )");
    EXPECT_EQ(form->lblXaxis[0]->text(), "TIME ( " + regional("40.0") + " secs )")
        << "only a save changes it";
}

TEST_F(ChartWindowTest, ThePeriodBoxAcceptsHalfASecondToTenAndMakesTheNextPointDue) {
    open();
    Form_Chart& w = chart(1);
    MainChartState& s = MainCharts::state();
    // Below 0.5, above 10 and non-numbers all reset the box to the kept 2.0 and leave the period
    // unchanged.
    for (const char* refused : {"0.4", "10.5", "x"}) {
        enter(w.txtSampleRate, refused);
        EXPECT_EQ(w.txtSampleRate->text(), regional("2.0")) << refused;
        EXPECT_EQ(working(1).PeriodSeconds, 2.0) << refused;
    }
    for (const char* accepted : {"0.5", "10"}) {
        // Pushes this window's next update a minute ahead, so an accepted period is seen to pull
        // it back to the fixture's current clock.
        s.ChartWindowNextUpdate[1] = clock.addSecs(60);
        leave(w.txtSampleRate, accepted);
        EXPECT_EQ(s.ChartWindowNextUpdate[1], clock) << accepted;
    }
    enter(w.txtSampleRate, regional("2.2"));
    EXPECT_EQ(w.txtSampleRate->text(), regional("2.2"));
    // The period is kept as a float, so 2.2 compares equal to double(2.2f) and not to the double
    // 2.2.
    EXPECT_EQ(working(1).PeriodSeconds, double(2.2f)) << "kept in single precision";
    // 20 points at 2.2 s give a span of 44.0 s.
    EXPECT_EQ(w.lbl_XAxis->text(), "TIME ( " + regional("44.0") + " secs )");
}

TEST_F(ChartWindowTest, ManualBoundsAreJudgedAgainstTheOtherBoxAndTheMarginUpToAHundredPercent) {
    open();
    Form_Chart& w = chart(0);
    // The manual scale enables the bound boxes and disables the margin box.
    w.Option1[ScaleManual]->click();
    EXPECT_TRUE(w.txtMin->isEnabled());
    EXPECT_FALSE(w.txtVerticalMargin->isEnabled());

    enter(w.txtMax, "100");
    // With Max at 100, a Min of 100 is taken, so equal bounds are allowed.
    enter(w.txtMin, "100");
    EXPECT_EQ(working(0).ManualMin, 100.0f) << "Min may equal Max";
    // 100.1 lies above Max, so the box shows the kept minimum again with four decimals.
    enter(w.txtMin, "100.1");
    EXPECT_EQ(w.txtMin->text(), regional("100.0000"));
    // Min 0 is accepted. Max 0 is then refused because it is not above Min, and the box returns to
    // 100.0000.
    enter(w.txtMin, "0");
    enter(w.txtMax, "0");
    EXPECT_EQ(working(0).ManualMax, 100.0f) << "Max must lie above Min";
    EXPECT_EQ(w.txtMax->text(), regional("100.0000"));
    // 1000001 is refused and Max stays 100.
    enter(w.txtMax, "1000001");
    EXPECT_EQ(working(0).ManualMax, 100.0f);

    leave(w.txtMin, "12");  // Min is judged on Enter only
    EXPECT_EQ(working(0).ManualMin, 0.0f);
    // Makes the Min box unreadable, so the check of Max below can only have used the kept minimum,
    // 0.
    w.txtMin->setText("none");
    enter(w.txtMax, "30");  // against the kept minimum
    EXPECT_EQ(working(0).ManualMax, 30.0f);

    w.Option1[ScalePercent]->click();
    // 100.5 exceeds the 100 percent limit, so the box shows the kept margin, 0.2 by default.
    enter(w.txtVerticalMargin, "100.5");
    EXPECT_EQ(w.txtVerticalMargin->text(), regional("0.2"));
    enter(w.txtVerticalMargin, "100");
    EXPECT_EQ(working(0).MarginPercent, 100.0f);
}

TEST_F(ChartWindowTest, AMarginOnEnterSpansTheLowestToHighestPointAndOnLeavingTheFirstPoint) {
    open(1);
    Form_Chart& w = chart(0);
    // After this update only the newest point is 150. The other 19 keep the loaded 125.43, so the
    // points span 125.43 to 150.
    meter.setValue("R 0", "150");
    tick(0.1);
    w.Option1[ScalePercent]->click();
    // A zero margin on Enter sets the axis exactly to the lowest and highest point.
    enter(w.txtVerticalMargin, "0");
    EXPECT_DOUBLE_EQ(w.chartSetup->yAxisMinimum(), 125.43);
    EXPECT_DOUBLE_EQ(w.chartSetup->yAxisMaximum(), 150);
    leave(w.txtVerticalMargin, "10");
    // On leaving, the margin is taken around the first point. e = 125.43 × 10 / 200 ≈ 6.27,
    // rounded through float, gives an axis of about 119.16 to 131.70.
    const double e = static_cast<float>(125.43 * 10 / 200);
    EXPECT_DOUBLE_EQ(w.chartSetup->yAxisMinimum(), 125.43 - e);
    EXPECT_DOUBLE_EQ(w.chartSetup->yAxisMaximum(), 125.43 + e);

    tick(2.1);  // the next update scales around the centre taken when % Scale was chosen
    // Only 10.0f is a float here, so d is computed in double. It differs from e by the float
    // rounding, which the next update's minimum must reflect.
    const double d = 10.0f * 125.43 / 200;
    EXPECT_DOUBLE_EQ(w.chartSetup->yAxisMinimum(), 125.43 - d);
}

TEST_F(ChartWindowTest, ChoosingAnotherQuantityEmptiesTheChartWhichFillsAtTheNextUpdate) {
    open(1);
    Form_Chart& w = chart(0);
    // Choosing Flow again, the quantity already shown, keeps the 20 loaded points.
    w.cmbDataDisplayed->setCurrentIndex(QuantityFlow);
    w.cmbDataDisplayed_Click();
    EXPECT_EQ(w.chartSetup->rowCount(), 20) << "the same quantity changes nothing";

    w.cmbDataDisplayed->setCurrentIndex(QuantityTotal);
    w.cmbDataDisplayed_Click();
    EXPECT_TRUE(StripChart::isEmpty(*w.chartSetup));
    EXPECT_EQ(w.chartSetup->titleText(), "TOTAL");
    // The next update fills all 20 points at once with the total reading, 15234.8.
    tick(0.1);
    EXPECT_EQ(rows(*w.chartSetup), std::vector<double>(20, 15234.8));
}

TEST_F(ChartWindowTest, SaveWritesSixKeysWithPointsWhateverTheLocaleAndTheQuantityOnlyWhenChanged) {
    open(1);
    Form_Chart& w = chart(0);
    enter(w.txtSampleRate, regional("2.2"));
    w.Option1[ScaleManual]->click();
    enter(w.txtMax, regional("75.5"));
    w.btnSave_Click();
    EXPECT_EQ(stored("NumPoints0"), "20");
    EXPECT_EQ(stored("ChartSampleTime0"), "2.20000004768372");
    // The margin keeps its default 0.2. VerticalMarginFixed0 is "1" for the manual scale. Min
    // keeps its default 25 and Max takes 75.5.
    EXPECT_EQ(stored("VerticalMargin0"), "0.2");
    EXPECT_EQ(stored("VerticalMarginFixed0"), "1");
    EXPECT_EQ(stored("ChartMin0"), "25");
    EXPECT_EQ(stored("ChartMax0"), "75.5");
    // DataType0 is not written while the quantity stays as loaded.
    EXPECT_EQ(stored("DataType0"), "<none>");
    EXPECT_EQ(stored("NumPoints1"), "<none>") << "the other chart's keys are its own";

    w.cmbDataDisplayed->setCurrentIndex(QuantityTemperature);
    w.cmbDataDisplayed_Click();
    w.btnSave_Click();
    // Once the quantity has changed, the next save writes it, here 2 for temperature.
    EXPECT_EQ(stored("DataType0"), "2");
}

TEST_F(ChartWindowTest, SaveStoresOnlyWhatTheBoxesAcceptSoTheStoredSettingsLoadBack) {
    open();
    Form_Chart& w = chart(0);
    const struct {
        const char* points;
        const char* min;
        const char* max;
        const char* storedPoints;
        const char* storedMin;
        const char* storedMax;
    } cases[] = {
        {"500", "-3", "8", "500", "-3", "8"},  // typed without Enter: still saved
        {"abc", "low", "", "20", "25", "50"},  // no numbers: the kept settings
        {"70000", "2000000", "1e39", "20", "25", "50"},
        {"5.5", "9", "4", "6", "25", "50"},  // Min above Max: the kept bounds
        {" 40", "1", "2", "40", "1", "2"},
    };
    for (const auto& c : cases) {
        w.txtNumPoints->setText(c.points);
        w.txtMin->setText(regional(c.min));
        w.txtMax->setText(regional(c.max));
        w.btnSave_Click();
        EXPECT_EQ(stored("NumPoints0"), c.storedPoints) << c.points;
        EXPECT_EQ(stored("ChartMin0"), c.storedMin) << c.min;
        EXPECT_EQ(stored("ChartMax0"), c.storedMax) << c.max;
        // Reading the stored keys back must give exactly the settings in force, so loading never
        // reads a saved value differently.
        const ChartSettings loaded = StripChart::readSettings(0, QuantityFlow);
        EXPECT_EQ(loaded.PointCount, inForce(0).PointCount) << c.points;
        EXPECT_EQ(loaded.ManualMin, inForce(0).ManualMin) << c.min;
        EXPECT_EQ(loaded.ManualMax, inForce(0).ManualMax) << c.max;
    }
}

TEST_F(ChartWindowTest, TheStripChartFollowsASaveAndOnlyChart2MakesItsStripChartDueAtOnce) {
    open(1);
    MainChartState& s = MainCharts::state();
    // Chart 0's strip-chart due time, which its save must leave unchanged.
    const QDateTime stripDue0 = s.MainChartNextUpdate[0];
    Form_Chart& first = chart(0);
    enter(first.txtNumPoints, "30");
    first.cmbDataDisplayed->setCurrentIndex(QuantityTotal);
    first.cmbDataDisplayed_Click();
    tick(0.1);  // the window's chart fills with 30 totals
    first.btnSave_Click();
    EXPECT_EQ(s.MainChartNextUpdate[0], stripDue0);
    EXPECT_EQ(form->chartMain[0]->titleText(), "TOTAL");
    EXPECT_EQ(rows(*form->chartMain[0]), std::vector<double>(30, 15234.8)) << "the points are handed over";
    // 30 points at 2 s give 60.0 s on the main window's label.
    EXPECT_EQ(form->lblXaxis[0]->text(), "TIME ( " + regional("60.0") + " secs )");
    // After the next update the strip chart still holds 30 points, and its newest is the new
    // total, 15300.
    meter.setValue("R 20", "15300");
    tick(2.1);
    auto strip = rows(*form->chartMain[0]);
    EXPECT_EQ(strip.size(), 30u);
    EXPECT_DOUBLE_EQ(strip.back(), 15300) << "the strip chart samples the saved quantity";

    Form_Chart& second = chart(1);
    // Saving chart 1 makes both its strip chart and its window due at the fixture clock and puts
    // its 0.5 s period in force.
    enter(second.txtSampleRate, "0.5");
    second.btnSave_Click();
    EXPECT_EQ(s.MainChartNextUpdate[1], clock);
    EXPECT_EQ(s.ChartWindowNextUpdate[1], clock);
    EXPECT_EQ(inForce(1).PeriodSeconds, 0.5);
}
