/*
 * Tests how the configuration window fills its boxes, selectors, alarm lines and frames from meter
 * registers held by the emulator. readUnitsAs first sets the flow, temperature and pressure unit
 * registers and lets the main window's read-out take them, because the shown units follow that
 * read-out. The cases cover the full load after opening, a refresh that goes on past failed reads,
 * live values without a reply, and turning the alarm word into lines. They also cover the frames
 * chosen by the option bits and the digital output, and the exact registers that one page tick
 * reads.
 */
#include <QTimer>

#include "link/kd7m.h"
#include "tests/configuration/config_window_fixture.h"

namespace {

class ScreenRefreshTest : public ConfigWindowTest {
  protected:
    // The units that the main window's last read-out leaves: NM3/Hr (size mm), Deg C, Bara.
    void readUnitsAs(const char* flow, const char* temp, const char* pressure) {
        // The three unit registers are set first, then tick(0.6) runs the fixture's clock so that
        // the main window's read-out picks them up.
        meter.setValue("R 22", flow);
        meter.setValue("R 38", temp);
        meter.setValue("R 36", pressure);
        tick(0.6);
    }

    // The colour of the label's text, as set through the WindowText role of its palette.
    QColor colourOf(QLabel* label) const { return label->palette().color(QPalette::WindowText); }
};

}  // namespace

TEST_F(ScreenRefreshTest, RegistersFillTheBoxesWithTheirFormatsAndUnits) {
    // Flow "2", temperature "1" and pressure "2" give NM3/Hr, Deg C and Bara, as the expected
    // texts below show.
    readUnitsAs("2", "1", "2");
    // Every setting register of the full load gets a value here. The live values (flow, total,
    // temperature and the others) keep the emulator's own values.
    for (auto [key, value] : {std::pair{"R 29", "0.5"},
                              {"R 32", "4.026"},
                              {"R 35", "1.01325"},
                              {"R 37", "15.5"},
                              {"R 300", "0.4"},
                              {"R 43", "0.7165"},
                              {"R 34", "31C-04127"},
                              {"R 391", "MB-20417"},
                              {"R 102", "450"},
                              {"R 103", "10"},
                              {"R 104", "150"},
                              {"R 105", "-20"},
                              {"R 31", "1"},
                              {"R 25", "500"},
                              {"R 26", "4"},
                              {"R 249", "2"},
                              {"R 71", "0"},
                              {"R 74", "80"},
                              {"R 250", "1"},
                              {"R 243", "1"},
                              {"R 107", "1"},
                              {"R 30", "1000"},
                              {"R 44", "500"},
                              {"R 114", "1"},
                              {"R 115", "10"},
                              {"R 42", "7391"},
                              {"R 231", "100"}})
        meter.setValue(key, value);
    ASSERT_TRUE(open());
    // Whole numbers show with a trailing point, so 450 becomes "450.", and the second serial
    // number gets a leading space. The pulse boxes use fixed decimals: one for Max Freq, two for
    // Max Flow, four for Pulse per Unit and three for Unit per Pulse.
    const std::pair<QLineEdit*, QString> expected[] = {
        {window->Text_cutoff, shown("0.5 NM3/Hr")},
        {window->Text_pipe_id, shown("4.026 mm")},
        {window->Text_pressure, shown("1.01325 Bara")},
        {window->Text_ref_temp, shown("15.5 Deg C")},
        {window->Text_filter, shown("0.4 Sec")},
        {window->Text_density, shown("0.7165 Kg/M3")},
        {window->Text_serial_nb, "31C-04127"},
        {window->Text_mb_sn, " MB-20417"},
        {window->Text_hiflolmt, shown("450. NM3/Hr")},
        {window->Text_loflolmt, shown("10. NM3/Hr")},
        {window->Text_hitmplmt, shown("150. Deg C")},
        {window->Text_lotmplmt, shown("-20. Deg C")},
        {window->Text_20maFlo, shown("500. Deg C")},  // channel 1 carries the temperature
        {window->Text_4maFlo, shown("4. Deg C")},
        {window->Text_ch2_20ma, shown("80. NM3/Hr")},
        {window->Text_maxfreq, shown("Max Freq=1000.0 Hz")},
        {window->Text_maxflo, shown("Max Flow=500.00 NM3/Hr")},
        {window->Text_pu, shown("Pulse per Unit=1.0000")},
        {window->Text_up, shown("Unit per Pulse=10.000")},
        {window->txtFirmware, "Q32x V6.10"},
        {window->Text_kfact, shown("100.%")},
        {window->Text_flo_eng, shown("125.43 NM3/Hr")},
        {window->Text_vel, shown("212.6 Kg/Hr")},
        {window->Text_total, shown("15235. NM3")},
        {window->Text_temp, shown("71.62 Deg C")},
        {window->Text_csv, shown("1.50000 V")},
        {window->Text_GHV, shown("1012.3 BTU/Ft3")},
        {window->Text_alarm, "Alarm:None"},
    };
    // The object name in the failure message tells which box differs.
    for (const auto& [box, text] : expected) EXPECT_EQ(box->text(), text) << box->objectName().toStdString();
    // Only the unit of the elapsed time is checked, since its number is not set here.
    EXPECT_TRUE(window->Text_elapsed->text().endsWith(" Hrs"));
    // Each selector shows the entry for its register. For example, R 31 "1" gives Temp on channel
    // 1, R 71 "0" gives Flow on channel 2, R 243 "1" gives Pulse Output and R 107 "1" gives Reset
    // Total.
    const std::pair<QComboBox*, QString> selectors[] = {
        {window->Combo_flo_unit, "NM3/HR"},
        {window->Combo_temp_unit, "Deg C"},
        {window->Combo_press_unit, "Bara"},
        {window->Combo_420_data_select, "Temp"},
        {window->Combo_namur, "21 mA"},
        {window->Combo_420_ch2_data_select, "Flow"},
        {window->Combo_ch2_namur, "3.6 mA"},
        {window->cmbOutputSelect, "Pulse Output"},
        {window->Combo_input_select, "Reset Total"},
        {window->cmbFrequencyOutput, "Units per Pulses"},
    };
    for (const auto& [selector, text] : selectors) EXPECT_EQ(selector->currentText(), text);
    // The meter's password sits in the box but is hidden by the Password echo mode, so displayText
    // differs from text.
    EXPECT_EQ(window->Text_pswd->text(), "7391");
    EXPECT_EQ(window->Text_pswd->echoMode(), QLineEdit::Password);
    EXPECT_NE(window->Text_pswd->displayText(), "7391");
    // Filling the pulse-mode selector from the meter leaves all four pulse boxes enabled, unlike a
    // user's choice of mode.
    for (QLineEdit* b : {window->Text_maxfreq, window->Text_maxflo, window->Text_pu, window->Text_up})
        EXPECT_TRUE(b->isEnabled()) << "the shown pulse mode applies no enabling";
}

TEST_F(ScreenRefreshTest, AFailingStepShowsZeroOrNothingAndTheRefreshGoesOn) {
    // Units "0", "0" and "1" give SCFM for flow, as the expected texts show.
    readUnitsAs("0", "0", "1");
    meter.setValue("R 107", "1");
    ASSERT_TRUE(open());
    // R 29 and R 34 stop answering after opening, and R 107 gets a value that has no entry in its
    // selector.
    for (const char* key : {"R 29", "R 34"}) meter.setSilent(key);
    meter.setValue("R 107", "7");  // no entry for 7
    meter.setValue("R 102", "99");
    window->UpdateCfgScreen();
    // A failed number read shows as 0 in the box's format and a failed text read leaves the box
    // empty. An unknown selector value keeps the previous entry.
    EXPECT_EQ(window->Text_cutoff->text(), shown("0. SCFM"));
    EXPECT_EQ(window->Text_serial_nb->text(), "");
    EXPECT_EQ(window->Combo_input_select->currentText(), "Reset Total");
    EXPECT_EQ(window->Text_hiflolmt->text(), shown("99. SCFM")) << "the steps after the failures ran";
}

TEST_F(ScreenRefreshTest, LiveValuesWithoutReplyShowNoResponse) {
    ASSERT_TRUE(open());
    // At flow 0 the mass flow register is not read, and the mass flow box shows 0.
    meter.setValue("R 0", "0");
    window->updateProcessVariables();
    EXPECT_EQ(window->Text_vel->text(), shown("0. Kg/Hr"));
    for (const std::string& line : sent()) EXPECT_NE(line, "R 007\r") << "no mass flow read at flow 0";

    // With every live register silent, each live box says "no response". The mass flow box keeps
    // its 0, and the alarm box uses "Alarm=" where a reply gives "Alarm:".
    for (const char* key : {"R 234", "R 0", "R 20", "R 12", "R 67", "R 13"}) meter.setSilent(key);
    window->updateProcessVariables();
    for (QLineEdit* b :
         {window->Text_csv, window->Text_flo_eng, window->Text_total, window->Text_temp, window->Text_GHV})
        EXPECT_EQ(b->text(), "no response");
    EXPECT_EQ(window->Text_vel->text(), shown("0. Kg/Hr"));
    EXPECT_EQ(window->Text_alarm->text(), "Alarm=no response");
}

TEST_F(ScreenRefreshTest, AlarmLinesFollowTheAlarmWord) {
    ASSERT_TRUE(open());
    struct Case {
        const char* word;
        bool channel2Temp;
        std::vector<QString> lines;
        QColor colour;
    };
    // "0" and "None set" give no alarms, while "x12", a value above 65535 and a negative one give
    // "Unknown alarm". Other words give one line per alarm in a fixed order. 2049 gives the
    // initializing line plus the 4-20 mA line of 2048, worded for temperature because channel 2
    // carries it in that case.
    const Case cases[] = {
        {"0", false, {"No alarms"}, Qt::black},
        {"None set", false, {"No alarms"}, Qt::black},
        {"2049", true, {"System Initializing", "4-20 mA temperature out of range"}, Qt::red},
        {"2048", false, {"4-20 mA flow rate out of range"}, Qt::red},
        {"32768", false, {"Error with Total"}, Qt::red},
        {"65535",
         false,
         {"System Initializing", "Flow over high limit", "Flow below low limit",
          "Temperature over high limit", "Temperature below low limit", "Sensor out of range"},
         Qt::red},
        {"x12", false, {"Unknown alarm"}, Qt::red},
        {"70000", false, {"Unknown alarm"}, Qt::red},
        {"-1", false, {"Unknown alarm"}, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        meter.setValue("R 106", c.word);
        // Index 1 of the channel 2 selector is Temp, which turns the 4-20 mA line from flow rate
        // to temperature.
        window->Combo_420_ch2_data_select->setCurrentIndex(c.channel2Temp ? 1 : 0);
        window->updateAlarms();
        for (int i = 0; i < form_unit_select1::AlarmLineCount; ++i)
            EXPECT_EQ(window->lblAlarms[i]->text(), i < int(c.lines.size()) ? c.lines[i] : QString());
        // Only the first line's colour is checked: black with no alarm and red otherwise.
        EXPECT_EQ(colourOf(window->lblAlarms[0]), c.colour);
    }
    // 65535 gives more alarms than there are lines. The ones left over, such as "Error with
    // Total", go into the sixth line's tooltip, which stays empty for the words before.
    EXPECT_TRUE(window->lblAlarms[5]->toolTip().isEmpty());
    meter.setValue("R 106", "65535");
    window->updateAlarms();
    EXPECT_TRUE(window->lblAlarms[5]->toolTip().contains("Error with Total")) << "the surplus is kept";

    // After word 3, a silent read replaces only the first line with "No response". The second line
    // keeps "Flow over high limit" from the read before.
    meter.setValue("R 106", "3");
    window->updateAlarms();
    meter.setSilent("R 106");
    window->updateAlarms();
    EXPECT_EQ(window->lblAlarms[0]->text(), "No response");
    EXPECT_EQ(window->lblAlarms[1]->text(), "Flow over high limit");
}

TEST_F(ScreenRefreshTest, OptionBitsAndTheDigitalOutputDecideTheFramesAndTheSerialButton) {
    struct Case {
        const char* optionBits;
        const char* output;
        bool pulseFrame, outputFrame, serialButton;
    };
    // The pulse frame shows only with output "1". The output frame shows for option bits "5" and
    // "1" and hides for "0", and the serial button hides only for "1".
    const Case cases[] = {
        {"5", "1", true, true, true},  {"0", "1", true, false, true},  {"1", "1", true, true, false},
        {"5", "0", false, true, true}, {"0", "0", false, false, true}, {"1", "2", false, true, false},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.optionBits) + "/" + c.output);
        meter.setValue("R 247", c.optionBits);
        meter.setValue("R 243", c.output);
        // UpdateCfgScreen rereads R 247 and R 243 on each pass, so one opened window serves every
        // case.
        window->UpdateCfgScreen();
        EXPECT_EQ(window->Frame_feq_settings->isVisible(), c.pulseFrame);
        EXPECT_EQ(window->Frame_dig_out_select->isVisible(), c.outputFrame);
        EXPECT_EQ(window->Command_rs485->isVisible(), c.serialButton);
    }
}

TEST_F(ScreenRefreshTest, ThePageTickReadsOnlyTheLiveValuesAlarmsAndLevel) {
    ASSERT_TRUE(open());
    window->Timer_page_update_Timer();
    // Exactly these ten reads in this order: the live values, the alarm word R 106 and the level R
    // 017, with no setting reread. R 007 appears because the emulator's flow is not 0.
    std::vector<std::string> expected = {"R 234\r", "R 021\r", "R 000\r", "R 007\r", "R 020\r",
                                         "R 012\r", "R 067\r", "R 013\r", "R 106\r", "R 017\r"};
    EXPECT_EQ(sent(), expected);
}

TEST_F(ScreenRefreshTest, APageTickInsideAnotherExchangesWaitSkipsItsTurn) {
    ASSERT_TRUE(open());
    // With the QPointer as the timer's context, the queued call is dropped if the window is gone
    // first.
    QPointer<form_unit_select1> watched = window;
    // The zero-time timer fires while SendCommand waits for its reply, so the tick arrives inside
    // another exchange's wait and must send nothing of its own.
    QTimer::singleShot(0, watched, [watched] { watched->Timer_page_update_Timer(); });
    QString reply;
    KD7M::SendCommand("R 029\r", reply);
    EXPECT_EQ(sent(), std::vector<std::string>{"R 029\r"});
}
