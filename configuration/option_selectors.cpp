/*
 * Wires the window's selection lists to their handlers and sends each user choice to the meter. A
 * handler drops the choice while the first activation is pending or the window has unloaded;
 * otherwise it writes the chosen entry to its register and refreshes the configuration screen.
 * Unit changes also reread the meter's units and show the entry the meter reports. The output and
 * frequency selectors enable only the edit boxes their mode uses.
 */
#include "configuration/form_unit_select1.h"
#include "link/gas_table.h"
#include "link/kd7m.h"
#include "link/number_text.h"
#include "link/register_reads.h"
#include "link/timer_wait.h"

namespace {

// This is the output-selector entry that makes the frequency selector and its boxes usable.
constexpr int PulseOutputEntry = 1;
constexpr int MaxFlowAndFrequencyEntry = 0;
constexpr int PulsesPerUnitEntry = 1;

}  // namespace

void form_unit_select1::connectSelectors() {
    // Each selector's activated signal calls its member handler through the pointer that the
    // init-capture copies into the lambda.
    const std::pair<QComboBox*, void (form_unit_select1::*)()> selectors[] = {
        {Combo_flo_unit, &form_unit_select1::Combo_flo_unit_Click},
        {Combo_temp_unit, &form_unit_select1::Combo_temp_unit_Click},
        {Combo_press_unit, &form_unit_select1::Combo_press_unit_Click},
        {Combo_420_data_select, &form_unit_select1::Combo_420_data_select_Click},
        {Combo_420_ch2_data_select, &form_unit_select1::Combo_420_ch2_data_select_Click},
        {Combo_namur, &form_unit_select1::Combo_namur_Click},
        {Combo_ch2_namur, &form_unit_select1::Combo_ch2_namur_Click},
        {cmbOutputSelect, &form_unit_select1::cmbOutputSelect_Click},
        {Combo_input_select, &form_unit_select1::Combo_input_select_Click},
        {cmbFrequencyOutput, &form_unit_select1::cmbFrequencyOutput_Click},
        {Combo_fc10, &form_unit_select1::Combo_fc10_Click},
        {Combo_gas_select, &form_unit_select1::Combo_gas_select_Click},
    };
    // `activated` comes only from the user's choice in the list, never from
    // the window setting an entry to show a meter value, nor, in an edit
    // selector, from typed text (EditSelector).
    for (const auto& [selector, handler] : selectors)
        connect(selector, &QComboBox::activated, this, [this, handler = handler] { (this->*handler)(); });
}

// Nothing goes to the meter from a window that has been hidden to unload.
bool form_unit_select1::choiceIgnored() const { return FirstActivationPending || unloaded_; }

void form_unit_select1::writeChoice(const QString& requestStart, int value) {
    QString reply;
    KD7M::SendCommandAndPause(requestStart + QString::number(value) + "\r", reply);
}

void form_unit_select1::changeUnit(const QString& requestStart, int value, QComboBox* shown,
                                   int CurrentUnits::*shownIndex) {
    const std::initializer_list<QComboBox*> unitSelectors{Combo_flo_unit, Combo_temp_unit, Combo_press_unit};
    // All three unit selectors stay disabled for the whole exchange, so none of them can be chosen
    // while this change waits on the meter.
    for (QComboBox* c : unitSelectors) c->setEnabled(false);
    writeChoice(requestStart, value);
    Timer_wait::ReadMeterUnits();
    // The selector shows the unit the meter reports after the write, not the entry that was
    // chosen; shownIndex names the field of the units read.
    showEntry(shown, Timer_wait::units().*shownIndex);
    Timer_wait::WaitMs(100);
    UpdateCfgScreen();
    for (QComboBox* c : unitSelectors) c->setEnabled(true);
}

void form_unit_select1::Combo_flo_unit_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    // The flow selector's position is mapped to the meter's unit code, while the temperature and
    // pressure selectors send their position as it is.
    changeUnit("S 22 ", Timer_wait::UnitIndexToCode(Combo_flo_unit->currentIndex()), Combo_flo_unit,
               &CurrentUnits::FlowUnitIndex);
}

void form_unit_select1::Combo_temp_unit_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    changeUnit("S 38 ", Combo_temp_unit->currentIndex(), Combo_temp_unit, &CurrentUnits::TempUnitIndex);
}

void form_unit_select1::Combo_press_unit_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    changeUnit("S 36 ", Combo_press_unit->currentIndex(), Combo_press_unit, &CurrentUnits::PressureUnitIndex);
}

void form_unit_select1::Combo_420_data_select_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    writeChoice("S 31 ", Combo_420_data_select->currentIndex());
    UpdateCfgScreen();
}

void form_unit_select1::Combo_420_ch2_data_select_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    writeChoice("S 71 ", Combo_420_ch2_data_select->currentIndex());
    UpdateCfgScreen();
}

void form_unit_select1::Combo_namur_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    writeChoice("S 249 ", Combo_namur->currentIndex());
    UpdateCfgScreen();
}

void form_unit_select1::Combo_ch2_namur_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    writeChoice("S 250 ", Combo_ch2_namur->currentIndex());
    UpdateCfgScreen();
}

void form_unit_select1::applyPulseMode(int entry) {
    // Entry 0 enables the maximum-frequency and maximum-flow boxes, entry 1 the pulses-per-unit
    // box, and any other entry only Text_up; entry 2, for example, leaves just Text_up usable.
    const bool maxMode = entry == MaxFlowAndFrequencyEntry;
    Text_maxfreq->setEnabled(maxMode);
    Text_maxflo->setEnabled(maxMode);
    Text_pu->setEnabled(entry == PulsesPerUnitEntry);
    Text_up->setEnabled(!maxMode && entry != PulsesPerUnitEntry);
}

void form_unit_select1::cmbOutputSelect_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    const int entry = cmbOutputSelect->currentIndex();
    // The boxes are set before the write, from the frequency selector's current entry. Any entry
    // other than pulse output disables the frequency selector and all four boxes.
    if (entry == PulseOutputEntry) {
        cmbFrequencyOutput->setEnabled(true);
        applyPulseMode(cmbFrequencyOutput->currentIndex());
    } else {
        cmbFrequencyOutput->setEnabled(false);
        for (QLineEdit* b : {Text_maxfreq, Text_maxflo, Text_pu, Text_up}) b->setEnabled(false);
    }
    cmbOutputSelect->setEnabled(false);
    writeChoice("S 243 ", entry);
    UpdateCfgScreen();
    cmbOutputSelect->setEnabled(true);
}

void form_unit_select1::Combo_input_select_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    writeChoice("S 107 ", Combo_input_select->currentIndex());
    UpdateCfgScreen();
}

void form_unit_select1::cmbFrequencyOutput_Click() {
    if (choiceIgnored()) return;
    // A frequency-mode change only enables boxes and sends nothing, so no handler scope is opened.
    applyPulseMode(cmbFrequencyOutput->currentIndex());
}

void form_unit_select1::Combo_fc10_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    const int chosen = Combo_fc10->currentIndex();
    // Register 65 is read and rounded half-even first, and the choice is written only when it
    // differs; a held 2.0 with entry 2 chosen sends nothing.
    const double held = NumberText::roundHalfEven(Timer_wait::ReadRegisterValue(65));
    if (held != chosen) writeChoice("S 65 ", chosen);
    UpdateCfgScreen();
}

void form_unit_select1::Combo_gas_select_Click() {
    if (choiceIgnored()) return;
    HandlerScope scope(*this);
    gasShown_ = Combo_gas_select->currentText();
    // The gas name is sent as its numeric code. The frame is then rebuilt for that name, and two
    // gas rows are greyed out when the software version is below 7.
    const int code = KD7M::GasCodeFromName(gasShown_).toInt();
    writeChoice("S 28 ", code);
    UpdateGasFrame(Combo_gas_select->currentText());
    GreyOutUnsupportedGases(7);
    UpdateCfgScreen();
}
