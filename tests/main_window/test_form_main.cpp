/*
 * Tests the main window against the meter emulator: read-out boxes and their units, the four alarm
 * lines, buttons shown or hidden by the start-up reads, strip-chart filling and due times, and
 * activation, exit and close. Each test calls load() to run the start-up reads, then uses tick()
 * to move the test clock and run the polling loop. It checks widgets, the shared Globals::flags(),
 * MainCharts::state() and KD7M::linkState(), and the requests the emulator recorded. Faults set on
 * the emulator turn replies off, and some tests set shared flags directly to change what the loop
 * does.
 */
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include "main_window/access_codes.h"
#include "main_window/report_gases.h"
#include "platform/chart_control.h"
#include "platform/program_exit.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/scripted_prompts.h"

TEST_F(MainWindowTest, ReadOutsShowTheValuesWithTheirUnits) {
    // The unit registers choose which unit name follows each read-out value; the trailing comments
    // name the units these settings must give.
    meter.setValue("R 22", "2");  // NM3/Hr
    meter.setValue("R 38", "1");  // Deg C
    load();
    // 0.6 s passes the first half-second read-out due time, so one read-out cycle runs before the
    // boxes are checked.
    tick(0.6);
    // The decimal separator comes from the current locale, so the expected texts are built with it
    // rather than a literal point.
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(form->txtFlow->text(), "125" + point + "43 NM3/Hr");
    EXPECT_EQ(form->txtTemperature->text(),
              "71" + point + "6 Deg C");  // through the item's one-decimal format
    EXPECT_EQ(form->txtTotal->text(), "15235 NM3");
    // The elapsed-time text carries two spaces before Hr, and the comparison is exact.
    EXPECT_EQ(form->txtElapsedTime->text(), "812" + point + "3  Hr");
    EXPECT_EQ(form->lblAlarms[0]->text(), "No alarms");
}

TEST_F(MainWindowTest, ReadOutsWithoutReplyShowZeroAndNoResponse) {
    load();
    // The fault is set after load, so the start-up reads still get replies and only the read-outs
    // go unanswered.
    meter.setFault(MeterEmulator::Fault::Silent);
    tick(0.6);
    const QString point = QLocale().decimalPoint();
    // With no reply the flow shows zero with five decimals, followed by the name in slot 0 of the
    // flow unit table.
    EXPECT_EQ(form->txtFlow->text(), "0" + point + "00000 " + Globals::tables().FlowUnitNames[0]);
    EXPECT_EQ(form->txtElapsedTime->text(), "no_resp/ Hr");
    EXPECT_EQ(form->lblAlarms[0]->text(), "No response");
}

TEST_F(MainWindowTest, AlarmLinesFollowTheAlarmWord) {
    load();
    struct Case {
        const char* value;
        std::array<const char*, 4> lines;
        QColor colour;
    };
    // Each case is the raw alarm-word reply, the four label lines it must give, and the first
    // line's colour. Set bits become messages in order, so 3 gives two lines and 65535 fills all
    // four. Text such as x12, and values outside a 16-bit word, give Unknown alarm in red, while
    // the reply None active reads as no alarms in black.
    const Case cases[] = {
        {"3", {"System Initializing", "Flow is over high limit", "", ""}, Qt::red},
        {"0", {"No alarms", "", "", ""}, Qt::black},
        {"32768", {"Error Detected with Total", "", "", ""}, Qt::red},
        {"None active", {"No alarms", "", "", ""}, Qt::black},
        {"65535",
         {"System Initializing", "Flow is over high limit", "Flow is below low limit",
          "Temperature is over high limit"},
         Qt::red},
        {"x12", {"Unknown alarm", "", "", ""}, Qt::red},
        {"65536", {"Unknown alarm", "", "", ""}, Qt::red},  // no 16-bit word
        {"-1", {"Unknown alarm", "", "", ""}, Qt::red},
        {"1e10", {"Unknown alarm", "", "", ""}, Qt::red},
    };
    // With the due time met on each half-second tick in the loop below, every case gets exactly
    // one read of the alarm word, which is checked next.
    tick(0.1);  // from here every tick of half a second is due for the read-outs
    for (const Case& c : cases) {
        meter.setValue("R 106", c.value);
        // The requests are cleared for each case, so the count below covers this case's tick
        // alone.
        meter.clearRequests();
        tick(0.5);
        EXPECT_EQ(sendingsStartingWith("R 106\r"), 1) << c.value;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->lblAlarms[i]->text(), c.lines[i]) << c.value << " line " << i;
        // Only the first line's colour is checked; the other lines are compared by text only.
        EXPECT_EQ(form->lblAlarms[0]->palette().color(QPalette::WindowText), c.colour) << c.value;
    }

    // No reply: only the first line changes, and its colour stays.
    meter.setValue("R 106", "3");
    // This tick sets a red two-line alarm state, so the silent tick that follows shows what a
    // missing reply keeps.
    tick(0.5);
    meter.setFault(MeterEmulator::Fault::Silent);
    tick(0.5);
    EXPECT_EQ(form->lblAlarms[0]->text(), "No response");
    EXPECT_EQ(form->lblAlarms[1]->text(), "Flow is over high limit");
    EXPECT_EQ(form->lblAlarms[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(MainWindowTest, StartUpReadsOfferTheButtonsTheMeterSupports) {
    load();
    // With the emulator's default replies, the log frame, the four log buttons and the simulation
    // button are all shown.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Frame_view_log, form->Command_hxl_log,
                                                      form->Command_event_log, form->Command_config_log,
                                                      form->Command_tot24_log, form->Command_sim})
        EXPECT_FALSE(w->isHidden());
    // The validation and print log buttons stay hidden for this meter.
    EXPECT_TRUE(form->Command_validation_log->isHidden());
    EXPECT_TRUE(form->Command_print_log->isHidden());
    // The version string is kept as read, with its leading space.
    EXPECT_EQ(Globals::flags().MeterSoftwareVersion, " Q32x V6.10");
}

TEST_F(MainWindowTest, NoClockOptionHidesTheLogButtonsAndResetInhibitHidesSimulation) {
    // Each case stores the clock option and the reset inhibit replies before a fresh load, so the
    // start-up reads of that load see them.
    const struct {
        const char* clockOption;
        const char* resetInhibit;
        bool logsHidden;
        bool simulationHidden;
    } cases[] = {{"0", "0", true, false},
                 {"1", "1", false, true},
                 // A value no int holds is a failed read, which counts as 0.
                 {"1e10", "1e10", true, false},
                 {"-1e10", "-1e10", true, false}};
    for (const auto& c : cases) {
        meter.setValue("R 132", c.clockOption);
        meter.setValue("R 124", c.resetInhibit);
        load();
        for (QWidget* w : std::initializer_list<QWidget*>{form->Frame_view_log, form->Command_hxl_log,
                                                          form->Command_event_log, form->Command_config_log,
                                                          form->Command_tot24_log})
            EXPECT_EQ(w->isHidden(), c.logsHidden) << c.clockOption;
        // The configure button is shown in every case.
        EXPECT_EQ(form->Command_sim->isHidden(), c.simulationHidden) << c.resetInhibit;
        EXPECT_FALSE(form->Command_cfg->isHidden());
    }
}

TEST_F(MainWindowTest, StartUpReadsWithoutReplyCountAsZero) {
    // The fault is set inside load, so every start-up read goes unanswered. The buttons then match
    // the 0/0 case above, and the software version stays empty.
    load([this] { meter.setFault(MeterEmulator::Fault::Silent); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{form->Frame_view_log, form->Command_hxl_log, form->Command_event_log,
                                         form->Command_config_log, form->Command_tot24_log})
        EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(form->Command_sim->isHidden());
    EXPECT_EQ(Globals::flags().MeterSoftwareVersion, "");
}

TEST_F(MainWindowTest, StripChartsStartWithTheirDefaultsAndFillOnTheirPeriod) {
    load();
    EXPECT_EQ(form->chartMain[0]->titleText(), "FLOW");
    EXPECT_EQ(form->chartMain[1]->titleText(), "TEMPERATURE");
    // The default of 20 points at 2 s gives a span of 40.0 seconds.
    const QString span = "TIME ( 40" + QLocale().decimalPoint() + "0 secs )";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(form->lblXaxis[i]->text(), span);
        EXPECT_EQ(form->chartMain[i]->xAxisTitle(), span);
        EXPECT_TRUE(form->chartMain[i]->xAxisTitleVisible());
        EXPECT_EQ(form->chartMain[i]->rowCount(), 1);
    }
    // 1.0 s is before the first 2 s chart due time, so no sample is taken yet.
    tick(1.0);
    EXPECT_EQ(form->chartMain[0]->rowCount(), 1);
    tick(1.1);
    // At 2.1 s the first sample arrives, and it fills all 20 points.
    ASSERT_EQ(form->chartMain[0]->rowCount(), 20);
    // Row 20 is the newest temperature point. It holds the unrounded 71.62 that the read-out box
    // shows as 71.6.
    form->chartMain[1]->setRow(20);
    EXPECT_DOUBLE_EQ(form->chartMain[1]->data().toDouble(), 71.62);
}

TEST_F(MainWindowTest, AnOpenConfigurationWindowBlanksTheReadOutsAndKeepsTheLoopOffTheMeter) {
    load();
    // The flag is set directly, as an open configuration window would set it.
    Globals::flags().ConfigWindowOpen = true;
    const MainChartState before = MainCharts::state();
    tick(2.5);
    for (QLineEdit* box : {form->txtFlow, form->txtTemperature, form->txtTotal, form->txtElapsedTime})
        EXPECT_EQ(box->text(), "      ");
    EXPECT_TRUE(meter.requests().empty());
    // The due times still move on while the reads are skipped, and no chart sample is added.
    EXPECT_GT(MainCharts::state().ReadoutNextUpdate, before.ReadoutNextUpdate);
    EXPECT_GT(MainCharts::state().MainChartNextUpdate[0], before.MainChartNextUpdate[0]);
    EXPECT_EQ(form->chartMain[0]->rowCount(), 1);
}

TEST_F(MainWindowTest, ALongPauseGivesOneChartSampleAndTheNextDueTimeCountsFromNow) {
    load();
    // 2.1 s passes the first chart sample, so the minute below starts from a normal due time.
    tick(2.1);
    meter.clearRequests();
    // One 60 s tick spans thirty chart periods, yet each chart is read only once.
    tick(60);
    EXPECT_EQ(sendingsStartingWith("R 0\r"), 1);
    EXPECT_EQ(sendingsStartingWith("R 12\r"), 1);
    // Being more than a period late, the due time is set to the tick's own time instead of
    // stepping on by periods.
    EXPECT_EQ(MainCharts::state().MainChartNextUpdate[0], clock);
    // The due time that became now is met at the next tick; from there the period runs again.
    const QDateTime sampledAt = clock;
    meter.clearRequests();
    // This tick is 0.1 s past the due time, which is less than a period, so the sample is taken
    // and the due time moves to sampledAt + 2 s. The 1.0 s tick after it falls short of that,
    // which leaves one flow read.
    tick(0.1);
    tick(1.0);
    EXPECT_EQ(sendingsStartingWith("R 0\r"), 1);
    EXPECT_EQ(MainCharts::state().MainChartNextUpdate[0], sampledAt.addSecs(2));
}

TEST_F(MainWindowTest, AFailedChartReadLeavesTheChartAsItWas) {
    load();
    tick(2.1);
    // Two seconds of 130 put that value in the newest row, while the first sample filled all 20
    // rows.
    meter.setValue("R 0", "130");
    tick(2.0);
    ChartControl& chart = *form->chartMain[0];
    const auto rowsOf = [&chart] {
        std::vector<QString> values;
        for (int row = 1; row <= chart.rowCount(); ++row) {
            chart.setRow(row);
            values.push_back(chart.data());
        }
        return values;
    };
    const auto before = rowsOf();
    ASSERT_EQ(before.size(), 20u);
    EXPECT_DOUBLE_EQ(before.back().toDouble(), 130);
    const double low = chart.yAxisMinimum(), high = chart.yAxisMaximum();
    const QDateTime due = MainCharts::state().MainChartNextUpdate[0];

    meter.setFault(MeterEmulator::Fault::Silent);
    // A silent chart read adds nothing and leaves the axis, yet the due time still advances.
    tick(2.0);
    EXPECT_GT(MainCharts::state().MainChartNextUpdate[0], due);
    EXPECT_EQ(rowsOf(), before);
    EXPECT_EQ(chart.yAxisMinimum(), low);
    EXPECT_EQ(chart.yAxisMaximum(), high);
    EXPECT_EQ(MainCharts::state().MainChartAxisMin[0], low);
    EXPECT_EQ(MainCharts::state().MainChartAxisMax[0], high);
}

TEST_F(MainWindowTest, NothingIsReadWhilePollingIsOff) {
    load();
    // With polling off the loop sends nothing, so no read-out runs and the flow box keeps its ----
    // text.
    KD7M::linkState().LivePollingEnabled = false;
    tick(5);
    EXPECT_TRUE(meter.requests().empty());
    EXPECT_EQ(form->txtFlow->text(), "----");
}

TEST_F(MainWindowTest, ChartWindowsAndTheSimulationWindowAreServedByTheLoop) {
    load();
    int updates = 0;
    bool idleDuringUpdate = true;
    // The hook counts its calls and records the window's idle flag while it runs.
    form->chartWindowUpdate[1] = [&] {
        ++updates;
        idleDuringUpdate = Globals::flags().ChartWindowIdle[1];
    };
    tick(2.1);
    EXPECT_EQ(updates, 0) << "the window is not open";
    // Once the window is flagged open, the next chart period calls its update. The idle flag is
    // cleared during the call and set again after it, for window 1 only.
    Globals::flags().ChartWindowOpen[1] = true;
    tick(2.1);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(idleDuringUpdate);
    EXPECT_TRUE(Globals::flags().ChartWindowIdle[1]);
    EXPECT_FALSE(Globals::flags().ChartWindowIdle[0]) << "the other window's flag is its own";

    int simulationShown = 0;
    form->openers.simulation = [&] { ++simulationShown; };
    // A pending simulation request makes the next tick open the simulation window, clear the
    // request and stop the polling timer.
    Globals::flags().SimulationRequested = true;
    form->tmrCharts.start();
    tick(0.1);
    EXPECT_EQ(simulationShown, 1);
    EXPECT_FALSE(Globals::flags().SimulationRequested);
    EXPECT_FALSE(form->tmrCharts.isActive());
}

TEST_F(MainWindowTest, ActivationSetsCaptionUserLogPathAndGasLists) {
    load();
    form->Form_Activate();
    EXPECT_EQ(form->windowTitle(), "Meradyn Q31x/Q32x 3.1.0");
    EXPECT_FALSE(Globals::flags().WindowsUserName.isEmpty());
    // With no stored Filename, the verification log path defaults to Verimo_log.txt in the home
    // Documents folder.
    EXPECT_EQ(Globals::flags().VerificationLogPath, QDir::homePath() + "/Documents/Verimo_log.txt");
    const ReportGasTables& gases = ReportGases::tables();
    EXPECT_EQ(gases.ReportGasList[12].GasName, "N-Butane");
    EXPECT_EQ(gases.ReportGasList[12].PercentRegister, 504);
    EXPECT_EQ(gases.ReportGasList[20].PercentRegister, 496);
    EXPECT_EQ(gases.DigesterMixRows.size(), 13u);
    EXPECT_EQ(gases.OilGasMixRows.size(), 14u);
    EXPECT_EQ(gases.NaturalGasMixRows, (std::vector<int>{0, 10, 7, 1, 2}));

    // A stored Filename replaces the default at the next activation.
    SettingsStore::set("Korvo", "Filename", "/data/verimo.txt");
    form->Form_Activate();
    EXPECT_EQ(Globals::flags().VerificationLogPath, "/data/verimo.txt");
}

TEST_F(MainWindowTest, ExitLogsInReturnsToNormalRunningAndLogsOutEvenWithoutReplies) {
    load();
    int exitCode = -1;
    // The handler stands in for ending the process, so the test goes on and records the exit code.
    ProgramExit::setHandler([&](int code) { exitCode = code; });
    // With the meter silent, none of the exit commands is answered.
    meter.setFault(MeterEmulator::Fault::Silent);
    form->Command_exit->click();
    ProgramExit::setHandler({});
    EXPECT_EQ(exitCode, 0);
    const std::string login = ("S 24 " + AccessCodes::ServiceAccessCode()).toStdString();
    // Unanswered, each of the three exit commands appears four times, and the exit still happens
    // with code 0.
    EXPECT_EQ(requestsStartingWith(login + "\r"), 4);
    EXPECT_EQ(requestsStartingWith("S 57 4\r"), 4);
    EXPECT_EQ(requestsStartingWith("S 24 ?\r"), 4);
    const auto requests = meter.requests();
    // The login is the first request and the logout query is the last.
    EXPECT_EQ(requests.front().raw.rfind(login, 0), 0u);
    EXPECT_EQ(requests.back().raw.rfind("S 24 ?", 0), 0u);
}

TEST_F(MainWindowTest, ClosingTheWindowClosesThePortAndEndsTheRunWithoutTheExitCommands) {
    load();
    // With another window still shown, closing the main window does not leave the application
    // without windows.
    QWidget otherWindow;  // a window of the run that is still shown
    otherWindow.show();
    // The close is queued so that it happens inside the event loop below.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QEventLoop run;
    QTimer::singleShot(5000, &run, [&run] { run.exit(1); });
    // A return of 0 instead of the guard's 1 after 5 s shows that the close ended the run.
    EXPECT_EQ(run.exec(), 0);
    EXPECT_FALSE(form->MSComm1.portOpen());
    // No S command was sent, so closing skips the exit commands.
    EXPECT_EQ(requestsStartingWith("S "), 0);
}

TEST_F(MainWindowTest, ClosingTheWindowWhileATickWaitsForTheMeterNeverReopensThePort) {
    load();
    // The connection is kept in a shared_ptr so that the lambda can disconnect itself after the
    // first reply and close the window only once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&form->MSComm1, &SerialPort::onComm, form.get(), [this, connection] {
        QObject::disconnect(*connection);
        form->close();
    });
    tick(0.6);  // the close comes with the first reply of the read-outs
    EXPECT_FALSE(form->MSComm1.portOpen());
    // The close also stops the polling timer, so no further ticks run.
    EXPECT_FALSE(form->tmrCharts.isActive());
    EXPECT_EQ(sendingsStartingWith(""), 1) << "the rest of the tick wrote nothing";
}
