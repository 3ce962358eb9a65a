/*
 * Tests how chart windows load, poll, handle failed reads, close and are placed. With no stored
 * settings, each window starts from its strip chart's points and settings. The polling loop then
 * adds one point per window on that window's own period. Reads with no value, or with a value the
 * axis cannot label, leave the chart and its bounds as they were. Globals::flags() holds, per
 * window, ChartWindowOpen (loaded) and ChartWindowIdle (no update of it running). The tests expect
 * a window closed during its update to be hidden at once and destroyed only once idle again.
 */
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app_version.h"
#include "charts/chart_window_layout.h"
#include "link/number_format.h"
#include "main_window/strip_chart.h"
#include "tests/charts/chart_window_fixture.h"

namespace {

// Replaces every '.' with the locale's decimal point, as the windows show numbers.
QString regional(const char* plain) { return QString(plain).replace('.', QLocale().decimalPoint()); }

}  // namespace

TEST_F(ChartWindowTest, WithoutStoredSettingsTheWindowsStartFromTheirStripCharts) {
    open(1);
    for (int i : {0, 1}) {
        Form_Chart& w = chart(i);
        EXPECT_TRUE(w.isVisible());
        // The title carries the three version parts and the chart number, i + 1.
        EXPECT_EQ(w.windowTitle(), QString("Meradyn Q31x/Q32x %1.%2.%3 Chart %4")
                                       .arg(AppVersion::Major)
                                       .arg(AppVersion::Minor)
                                       .arg(AppVersion::Revision)
                                       .arg(i + 1));
        // The defaults: 20 points, 2.0 s, automatic scale with the Min and margin boxes disabled,
        // and a 40.0 s span.
        EXPECT_EQ(w.txtNumPoints->text(), "20");
        EXPECT_EQ(w.txtSampleRate->text(), regional("2.0"));
        EXPECT_TRUE(w.Option1[ScaleAuto]->isChecked());
        EXPECT_FALSE(w.txtMin->isEnabled());
        EXPECT_FALSE(w.txtVerticalMargin->isEnabled());
        EXPECT_EQ(w.lbl_XAxis->text(), "TIME ( " + regional("40.0") + " secs )");
        EXPECT_EQ(form->lblXaxis[i]->text(), w.lbl_XAxis->text());
        EXPECT_EQ(rows(*w.chartSetup), rows(*form->chartMain[i])) << "the strip chart's points";
        EXPECT_EQ(w.chartSetup->rowCount(), 20);
        // Right after the load both windows are open and idle.
        EXPECT_TRUE(Globals::flags().ChartWindowOpen[i]);
        EXPECT_TRUE(Globals::flags().ChartWindowIdle[i]);
    }
    EXPECT_EQ(chart(0).cmbDataDisplayed->currentText(), "Flow");
    EXPECT_EQ(chart(0).chartSetup->titleText(), "FLOW");
    // Chart 1 shows temperature, and its newest loaded point is 71.62.
    EXPECT_EQ(chart(1).cmbDataDisplayed->currentText(), "Temperature");
    EXPECT_EQ(chart(1).chartSetup->titleText(), "TEMPERATURE");
    EXPECT_DOUBLE_EQ(rows(*chart(1).chartSetup).back(), 71.62);
}

TEST_F(ChartWindowTest, ThePollingLoopMovesEachWindowOnByOnePointOnItsOwnPeriod) {
    open(1);
    meter.setValue("R 0", "130");
    tick(0.1);  // both windows are due at once after their load
    // The 19 loaded points stay at 125.43 and the new 130 is appended. The automatic scale fits
    // the axis to exactly that range.
    std::vector<double> expected(19, 125.43);
    expected.push_back(130);
    EXPECT_EQ(rows(*chart(0).chartSetup), expected);
    EXPECT_DOUBLE_EQ(chart(0).chartSetup->yAxisMinimum(), 125.43);
    EXPECT_DOUBLE_EQ(chart(0).chartSetup->yAxisMaximum(), 130);
    EXPECT_DOUBLE_EQ(rows(*chart(1).chartSetup).back(), 71.62);

    meter.setValue("R 0", "140");
    // One second later nothing is added. The next second reaches the 2 s period and brings 140,
    // while the count stays 20.
    tick(1.0);
    EXPECT_EQ(rows(*chart(0).chartSetup).back(), 130) << "the next point is due 2 s after the first";
    tick(1.0);
    EXPECT_EQ(rows(*chart(0).chartSetup).back(), 140);
    EXPECT_EQ(rows(*chart(0).chartSetup).size(), 20u);
}

TEST_F(ChartWindowTest, AReadWithoutValueLeavesTheChartAndItsBounds) {
    open(1);
    tick(0.1);
    const auto before = rows(*chart(0).chartSetup);
    const double low = chart(0).chartSetup->yAxisMinimum();
    const double high = chart(0).chartSetup->yAxisMaximum();
    // From now on reads give no value, and the next update must change nothing.
    meter.setFault(MeterEmulator::Fault::NoValue);
    tick(2.1);
    EXPECT_EQ(rows(*chart(0).chartSetup), before);
    EXPECT_EQ(chart(0).chartSetup->yAxisMinimum(), low);
    EXPECT_EQ(chart(0).chartSetup->yAxisMaximum(), high);
}

TEST_F(ChartWindowTest, AReadingWhoseAxisCannotBeLabelledLeavesTheChartAndItsBounds) {
    open(1);
    tick(0.1);
    const auto before = rows(*chart(0).chartSetup);
    const double low = chart(0).chartSetup->yAxisMinimum();
    const double high = chart(0).chartSetup->yAxisMaximum();
    // Each of these values is read but cannot be labelled. Afterwards an ordinary 130 is still
    // drawn, so the window is not left stuck.
    for (const char* huge : {"1e308", "9e307"}) {
        meter.setValue("R 0", huge);
        tick(2.1);
        EXPECT_EQ(rows(*chart(0).chartSetup), before) << huge;
        EXPECT_EQ(chart(0).chartSetup->yAxisMinimum(), low);
        EXPECT_EQ(chart(0).chartSetup->yAxisMaximum(), high);
    }
    meter.setValue("R 0", "130");
    tick(2.1);
    EXPECT_EQ(rows(*chart(0).chartSetup).back(), 130);
}

TEST_F(ChartWindowTest, ClosingBetweenUpdatesClosesAtOnceAndTheLoopLeavesTheWindowAlone) {
    open();
    QPointer<Form_Chart> first = &chart(0);
    // Closing clears the open flag at once. The object itself goes later, which the QPointer shows
    // by turning null.
    first->close();
    EXPECT_FALSE(Globals::flags().ChartWindowOpen[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    EXPECT_TRUE(Globals::flags().ChartWindowOpen[1]) << "the other window stays";
    // Chart 1 shows this temperature reading at the next update, so the loop still serves the
    // remaining window.
    meter.setValue("R 12", "80.5");
    tick(0.1);
    EXPECT_DOUBLE_EQ(rows(*chart(1).chartSetup).back(), 80.5);
}

TEST_F(ChartWindowTest, ClosingDuringItsReadHidesAtOnceDrawsNothingAndTearsDownAfterTheUpdate) {
    open();
    chart(1).close();  // only this window's update then waits in the loop's tick
    QPointer<Form_Chart> w = &chart(0);
    const auto before = rows(*w->chartSetup);
    meter.setValue("R 0", "130");
    bool closedDuringUpdate = false;
    bool destroyedDuringUpdate = false;
    // Destruction while the idle flag is false would mean the window was torn down during its own
    // update.
    QObject::connect(w, &QObject::destroyed,
                     [&] { destroyedDuringUpdate = !Globals::flags().ChartWindowIdle[0]; });
    // Runs at the first yield of the update's read.
    QTimer::singleShot(0, w, [&] {
        // The idle flag is false here, which proves the close falls inside the update.
        closedDuringUpdate = !Globals::flags().ChartWindowIdle[0];
        w->close();
        // Runs the deferred deletions at once. The window must survive them, because its teardown
        // waits for the update to return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    tick(0.1);
    ASSERT_TRUE(closedDuringUpdate);
    ASSERT_FALSE(w.isNull()) << "not torn down while its update was on the stack";
    EXPECT_FALSE(w->isVisible());
    // The resumed update finds the window closed and adds no point.
    EXPECT_EQ(rows(*w->chartSetup), before) << "the resumed update draws nothing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    EXPECT_FALSE(destroyedDuringUpdate);
}

TEST_F(ChartWindowTest, AWindowLoadedDuringTheOtherWindowsUpdateLeavesThatWindowsTeardownWaiting) {
    open();
    chart(0).close();
    // Waits until chart 1's window is gone, so the Charts button must load it anew.
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts->window(0) == nullptr; }, 5000));
    QPointer<Form_Chart> second = &chart(1);
    bool destroyedDuringUpdate = false;
    QObject::connect(second, &QObject::destroyed,
                     [&] { destroyedDuringUpdate = !Globals::flags().ChartWindowIdle[1]; });
    QTimer::singleShot(0, second, [&] {
        form->Command_chart->click();  // loads Chart 1 again while Chart 2's update waits
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    tick(0.1);
    // Loading the other window in the middle of the update must not let chart 2 be destroyed
    // before its update ends.
    EXPECT_FALSE(destroyedDuringUpdate);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 5000));
    ASSERT_NE(charts->window(0), nullptr);
    EXPECT_TRUE(Globals::flags().ChartWindowOpen[0]);
    EXPECT_FALSE(Globals::flags().ChartWindowOpen[1]);
}

TEST_F(ChartWindowTest, ChartsPlacesBothWindowsAtTheTopHalvesAndMovesTheMainWindowOnlyWhenNeeded) {
    using namespace ChartWindowLayout;
    open();
    form->move(100, 100);
    form->Command_chart->click();
    const QRect screen = form->screen()->geometry();
    // The screen width in twips, halved. The second window starts 30 twips past the middle. The
    // first is 30 twips plus the frame allowance narrower than a half.
    const int half = twips(screen.width()) / 2;
    auto placed = [&] {
        EXPECT_EQ(chart(0).frameGeometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(chart(1).frameGeometry().topLeft(), QPoint(px(half + 30), 0));
        EXPECT_EQ(chart(0).width(), px(half - 30 - FrameAllowance.width()));
    };
    placed();
    EXPECT_EQ(form->frameGeometry().left(), 0);
    // The main window is moved to the left edge, with its bottom 300 twips above the screen's
    // bottom.
    EXPECT_EQ(form->frameGeometry().top(),
              px(twips(screen.height()) - twips(form->frameGeometry().height()) - 300));

    Form_Chart* first = &chart(0);
    first->move(200, 150);
    form->move(0, 40);  // at the left edge already: stays
    form->Command_chart->click();
    placed();
    // A second click reuses the open window and moves it back into place.
    EXPECT_EQ(&chart(0), first) << "an open window is placed again, not loaded again";
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(0, 40));
}

TEST_F(ChartWindowTest, AStoredQuantityOrScaleOutsideTheListsSelectsNothingAndReadsNothing) {
    SettingsStore::set("Chart Settings", "DataType0", "7");
    SettingsStore::set("Chart Settings", "VerticalMarginFixed0", "9");
    open();
    Form_Chart& w = chart(0);
    // Stored values 7 and 9 match no list entry, so nothing is selected and the update sends no
    // flow read.
    EXPECT_EQ(w.cmbDataDisplayed->currentIndex(), -1);
    for (QRadioButton* option : w.Option1) EXPECT_FALSE(option->isChecked());
    tick(0.1);
    EXPECT_EQ(requestsStartingWith("R 0\r"), 0);
    EXPECT_TRUE(StripChart::isEmpty(*w.chartSetup));
    // Save leaves DataType0 as stored but writes the scale key as "2".
    w.btnSave_Click();
    EXPECT_EQ(SettingsStore::get("Chart Settings", "DataType0", ""), "7")
        << "no quantity chosen: left as stored";
    EXPECT_EQ(SettingsStore::get("Chart Settings", "VerticalMarginFixed0", ""), "2");
}
