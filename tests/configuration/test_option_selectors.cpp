/*
 * Tests the configuration window's drop-down selectors through a helper that makes a choice the
 * way a user does. A choice writes one "S register value" request and then refreshes the whole
 * window. Filling the selectors from the meter writes nothing, and neither does a choice made
 * while the window is still loading. Further cases cover unit choices that relabel the value
 * boxes, a write the meter ignores, the pulse-mode boxes of the digital output, and a
 * flow-conditioner write that is sent only when it differs.
 */
#include <QTimer>

#include "tests/configuration/config_window_fixture.h"

namespace {

class OptionSelectorTest : public ConfigWindowTest {
  protected:
    // The user's choice of an entry, as the drop-down list delivers it.
    static void choose(QComboBox* selector, int index) {
        // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice.
        // Both steps are done here because the tests rely on the window acting on activated.
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }
    static void choose(QComboBox* selector, const QString& text) {
        // findText gives -1 for a text that is not in the list, which clears the selection and
        // emits activated(-1).
        choose(selector, selector->findText(text));
    }
};

}  // namespace

TEST_F(OptionSelectorTest, EachChoiceWritesItsRegisterAndValue) {
    ASSERT_TRUE(open());
    struct Case {
        // A pointer to the member lets one table drive every selector of the window.
        QComboBox* form_unit_select1::*selector;
        const char* entry;
        const char* request;
    };
    const Case cases[] = {
        {&form_unit_select1::Combo_flo_unit, "SM3/D", "S 22 27\r"},
        {&form_unit_select1::Combo_flo_unit, "MMSCFD", "S 22 15\r"},
        {&form_unit_select1::Combo_flo_unit, "NLPM", "S 22 11\r"},
        {&form_unit_select1::Combo_temp_unit, "Deg C", "S 38 1\r"},
        {&form_unit_select1::Combo_press_unit, "Bara", "S 36 2\r"},
        {&form_unit_select1::Combo_420_ch2_data_select, "Temp", "S 71 1\r"},
        {&form_unit_select1::Combo_namur, "3.6 mA", "S 249 1\r"},
        {&form_unit_select1::Combo_ch2_namur, "21 mA", "S 250 2\r"},
        {&form_unit_select1::cmbOutputSelect, "System Alarm", "S 243 6\r"},
        {&form_unit_select1::Combo_input_select, "Reset Total", "S 107 1\r"},
        {&form_unit_select1::Combo_gas_select, "Digester Mix", "S 28 250\r"},
        {&form_unit_select1::Combo_gas_select, "Air", "S 28 3\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        meter.clearRequests();
        choose(window->*c.selector, c.entry);
        // Exactly one write per choice, and one R 029 read as the sign of the full refresh that
        // follows it.
        EXPECT_EQ(writes(), std::vector<std::string>{c.request});
        EXPECT_EQ(sendingsStartingWith("R 029"), 1) << "the whole window is refreshed after the write";
    }
}

TEST_F(OptionSelectorTest, ShowingTheMetersValuesWritesNothing) {
    meter.setValue("R 243", "2");
    meter.setValue("R 71", "1");
    ASSERT_TRUE(open());
    window->UpdateCfgScreen();
    EXPECT_TRUE(writes().empty());
    // R 243 at "2" appears as "High Flow Alarm", so the value reached the selector without any
    // write.
    EXPECT_EQ(window->cmbOutputSelect->currentText(), "High Flow Alarm");
}

TEST_F(OptionSelectorTest, AChoiceDuringLoadingWritesNothing) {
    // The zero-time timer fires inside the click, while the window is still loading and waiting
    // for meter replies, and makes its choice then.
    QTimer::singleShot(0, [] {
        if (form_unit_select1* loading = ConfigWindow::current()) choose(loading->Combo_temp_unit, 1);
    });
    meter.clearRequests();
    Globals::flags().EnteredPassword = OrdinaryPassword;
    form->Command_cfg->click();
    ASSERT_TRUE(ConfigWindow::current());
    EXPECT_TRUE(writes().empty());
}

TEST_F(OptionSelectorTest, AUnitChoiceReadsTheUnitsBackAndTheBoxesChangeUnit) {
    ASSERT_TRUE(open());
    choose(window->Combo_press_unit, "Bara");
    EXPECT_TRUE(window->Text_pressure->text().endsWith(" Bara"));
    EXPECT_EQ(window->Combo_press_unit->currentText(), "Bara");
    choose(window->Combo_420_ch2_data_select, "Temp");
    // The second channel now carries the temperature, so its box takes the temperature unit, Deg F
    // in this fixture.
    EXPECT_TRUE(window->Text_ch2_20ma->text().endsWith(" Deg F"));
    // The unit selectors must end enabled once the write and read-back are over.
    for (QComboBox* c : {window->Combo_flo_unit, window->Combo_temp_unit, window->Combo_press_unit})
        EXPECT_TRUE(c->isEnabled());
}

TEST_F(OptionSelectorTest, AMeterThatKeepsItsValueBringsTheOldEntryBackWithoutAnotherWrite) {
    ASSERT_TRUE(open());
    meter.setValue("R 107", "0");
    // R 107 is set to "0" after opening, and every write to S 107 then gets no reply.
    meter.setSilent("S 107");
    choose(window->Combo_input_select, "Reset Total");
    EXPECT_EQ(window->Combo_input_select->currentText(), "None");
    // The same write is tried four times. The selector then falls back to the meter's "None"
    // without writing that value back.
    EXPECT_EQ(requestsStartingWith("S 107"), 4) << "one write, tried four times, and no more";
}

TEST_F(OptionSelectorTest, TheDigitalOutputDecidesThePulseModeAndItsBoxes) {
    // R 247 at "1" lets the pulse frame show when the output is a pulse output, as the option-bit
    // cases of the screen refresh tests show.
    meter.setValue("R 247", "1");
    ASSERT_TRUE(open());
    choose(window->cmbOutputSelect, "System Alarm");
    EXPECT_FALSE(window->cmbFrequencyOutput->isEnabled());
    for (QLineEdit* b : {window->Text_maxfreq, window->Text_maxflo, window->Text_pu, window->Text_up})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(window->Frame_feq_settings->isVisible());

    choose(window->cmbOutputSelect, "Pulse Output");
    EXPECT_TRUE(window->cmbFrequencyOutput->isEnabled());
    EXPECT_TRUE(window->Frame_feq_settings->isVisible());
    EXPECT_TRUE(window->cmbOutputSelect->isEnabled());
    EXPECT_TRUE(window->Text_up->isEnabled()) << "the shown mode, Units per Pulses";
    EXPECT_FALSE(window->Text_maxfreq->isEnabled());

    meter.clearRequests();
    // Changing the pulse mode only switches which of the four boxes are enabled. Max Flow & Max
    // Frequency enables the frequency and flow boxes and disables the two pulse ratio boxes.
    choose(window->cmbFrequencyOutput, "Max Flow & Max Frequency");
    EXPECT_TRUE(window->Text_maxfreq->isEnabled());
    EXPECT_TRUE(window->Text_maxflo->isEnabled());
    EXPECT_FALSE(window->Text_pu->isEnabled());
    EXPECT_FALSE(window->Text_up->isEnabled());
    EXPECT_TRUE(sent().empty()) << "the pulse mode is the screen's alone";
}

TEST_F(OptionSelectorTest, TheFlowConditionerIsWrittenOnlyWhenItDiffers) {
    ASSERT_TRUE(open());
    // R 65 is "1" when the choice is made. Choosing the matching index 1 sends nothing, and only
    // index 0 leads to a write.
    meter.setValue("R 65", "1");
    choose(window->Combo_fc10, 1);
    EXPECT_TRUE(writes().empty());
    choose(window->Combo_fc10, 0);
    EXPECT_EQ(writes(), std::vector<std::string>{"S 65 0\r"});
}
