/*
 * Fills the configuration window from the meter. UpdateCfgScreen reads the units, setup values,
 * serial numbers, limits, both current-output channels and the selectors, then the option bits
 * that decide which frames show. UpdateFreqValues, updateProcessVariables, updateAlarms,
 * UpdatePasswordLevel and GetHardware each refresh a smaller part on their own. Every read is one
 * "R" exchange through ReplyValues, with the value taken from a fixed character position of the
 * reply. showEntry shows selector entries without choosing them, and applyOptionBits shows or
 * hides the pulse, digital output and serial bus controls.
 */
#include <cmath>

#include "configuration/config_alarm_lines.h"
#include "configuration/config_units.h"
#include "configuration/form_unit_select1.h"
#include "configuration/reply_values.h"
#include "link/number_format.h"
#include "link/register_reads.h"
#include "link/software_version.h"
#include "link/timer_wait.h"

using ReplyValues::ask;
using ReplyValues::textFrom;
using ReplyValues::valueBetween;
using ReplyValues::valueFrom;
using ReplyValues::wholeFrom;

namespace {

constexpr int OptionPulseAndOutput = 1;  // bit 0: pulse output and digital output fitted
constexpr int OptionSerialBus = 4;       // bit 2: the serial bus fitted
// Index of the cmbOutputSelect entry that stands for pulse output; refreshSelectorsAndInfo
// compares against it last of all.
constexpr int PulseOutputEntry = 1;

// The number as FormatAdaptive writes it, one blank, then the unit text.
QString adaptive(double value, const QString& unit) { return Globals::FormatAdaptive(value) + " " + unit; }

// No reply, and a value no 32-bit word holds, count as no option.
qint32 optionBitsOf(const QString& reply) {
    // Parsing starts at zero-based index 5, the sixth character, and the rest of the reply is
    // taken as one whole number.
    return NumberText::wholeValueAs<qint32>(QStringView(reply).mid(5)).value_or(0);
}

// The format pattern is the one FormatForMagnitude picks for this value, so the pattern depends on
// the value's size.
QString byMagnitude(double value) {
    return NumberFormat::format(value, Timer_wait::FormatForMagnitude(value));
}

}  // namespace

// Only a finite value from 0 to count-1 picks an entry, and the cast truncates it. With four
// entries, 3 shows entry 3, while 4, -1 or NaN keep the entry already shown.
void form_unit_select1::showEntry(QComboBox* selector, double value) {
    // Shown, not chosen: setting the entry runs no choice handler. A value
    // without an entry leaves the entry that was shown. Either way an edit
    // field shows the entry again in place of text typed into it.
    if (std::isfinite(value) && value >= 0 && value < selector->count())
        selector->setCurrentIndex(static_cast<int>(value));
    else if (selector->isEditable() && selector->currentIndex() >= 0)
        selector->setEditText(selector->itemText(selector->currentIndex()));
}

// Waits 200 ms before the first exchange. Shows the three unit selectors from Timer_wait::units()
// and the gas text kept in gasShown_, then reads each setup value, and runs the two refresh
// helpers last.
void form_unit_select1::UpdateCfgScreen() {
    HandlerScope scope(*this);
    Timer_wait::WaitMs(200);
    const CurrentUnits& u = Timer_wait::units();
    showEntry(Combo_flo_unit, u.FlowUnitIndex);
    showEntry(Combo_temp_unit, u.TempUnitIndex);
    showEntry(Combo_press_unit, u.PressureUnitIndex);
    Combo_gas_select->setEditText(gasShown_);

    Text_cutoff->setText(adaptive(valueFrom(ask("R 029"), 6), ConfigUnits::flow()));
    Text_pipe_id->setText(adaptive(valueFrom(ask("R 032"), 6), ConfigUnits::size()));
    Text_pressure->setText(adaptive(valueFrom(ask("R 035"), 6), ConfigUnits::pressure()));
    // Only characters 6 to 15 are read, so text after the reply's fifteenth character is not part
    // of the number.
    Text_ref_temp->setText(adaptive(valueBetween(ask("R 037"), 6, 15), ConfigUnits::temperature()));
    // The filter time always shows one decimal, followed by " Sec".
    Text_filter->setText(NumberFormat::format(valueFrom(ask("R 300"), 6), u"0.0") + " Sec");
    Text_density->setText(Globals::FormatAdaptive(valueFrom(ask("R 043"), 6)) + " Kg/M3");
    // Serial numbers are shown as raw text from character 6 on and are never parsed as numbers.
    Text_serial_nb->setText(textFrom(ask("R 034"), 6));
    Text_mb_sn->setText(textFrom(ask("R 391"), 6));
    Text_bb_sn->setText(textFrom(ask("R 392"), 6));
    Text_sns_sn->setText(textFrom(ask("R 393"), 6));
    refreshLimitsAndChannels();
    refreshSelectorsAndInfo();
}

void form_unit_select1::refreshLimitsAndChannels() {
    Text_hiflolmt->setText(adaptive(valueFrom(ask("R 102"), 6), ConfigUnits::flow()));
    Text_loflolmt->setText(adaptive(valueFrom(ask("R 103"), 6), ConfigUnits::flow()));
    Text_hitmplmt->setText(adaptive(valueBetween(ask("R 104"), 6, 15), ConfigUnits::temperature()));
    Text_lotmplmt->setText(adaptive(valueBetween(ask("R 105"), 6, 15), ConfigUnits::temperature()));

    // These two-digit requests put their value at character 5. A rounded kind of 0 gives the
    // channel unit kind 0, and any other value gives kind 1, which sets the unit of both span
    // boxes. The selector still gets the rounded value itself, so 2 shows entry 2 while the units
    // follow kind 1.
    const double kind1 = wholeFrom(ask("R 31"), 5);
    channel1Kind_ = kind1 == 0 ? 0 : 1;
    showEntry(Combo_420_data_select, kind1);
    Text_20maFlo->setText(adaptive(valueFrom(ask("R 025"), 6), ConfigUnits::ofChannel(channel1Kind_)));
    Text_4maFlo->setText(adaptive(valueFrom(ask("R 026"), 6), ConfigUnits::ofChannel(channel1Kind_)));
    // The NAMUR selector reads the single character 7.
    showEntry(Combo_namur, valueBetween(ask("R 249"), 7, 7));

    // Channel 2 repeats the channel 1 steps with its own registers and keeps its kind in
    // channel2Kind_.
    const double kind2 = wholeFrom(ask("R 71"), 5);
    channel2Kind_ = kind2 == 0 ? 0 : 1;
    showEntry(Combo_420_ch2_data_select, kind2);
    Text_ch2_20ma->setText(adaptive(valueFrom(ask("R 074"), 6), ConfigUnits::ofChannel(channel2Kind_)));
    Text_ch2_4ma->setText(adaptive(valueFrom(ask("R 075"), 6), ConfigUnits::ofChannel(channel2Kind_)));
    showEntry(Combo_ch2_namur, valueBetween(ask("R 250"), 7, 7));
}

void form_unit_select1::refreshSelectorsAndInfo() {
    showEntry(cmbOutputSelect, wholeFrom(ask("R 243"), 6));
    showEntry(Combo_input_select, wholeFrom(ask("R 107"), 6));
    // Combo_fc10 is enabled before its entry is set.
    Combo_fc10->setEnabled(true);
    showEntry(Combo_fc10, wholeFrom(ask("R 65"), 6));
    // UpdateFreqValues opens its own HandlerScope inside this run.
    UpdateFreqValues();
    txtFirmware->setText(KD7M::ReadSoftwareVersion());
    Text_pswd->setText(textFrom(ask("R 042"), 6));
    // The bits are kept in OptionBits before they are applied. Applying them can hide the pulse
    // frame, which the last line here sets again.
    OptionBits = optionBitsOf(ask("R 247"));
    applyOptionBits(OptionBits);
    Text_kfact->setText(Globals::FormatAdaptive(valueFrom(ask("R 231"), 6)) + "%");
    // Combo_fc10 is set a second time, from character 6 alone, so this read decides the entry
    // finally shown.
    showEntry(Combo_fc10, valueBetween(ask("R 65"), 6, 6));
    // The pulse frame follows the digital output last, whatever the option bits said.
    Frame_feq_settings->setVisible(cmbOutputSelect->currentIndex() == PulseOutputEntry);
}

// Reads all four values before it writes any label. It runs from refreshSelectorsAndInfo and after
// each editor row marked Pulse.
void form_unit_select1::UpdateFreqValues() {
    HandlerScope scope(*this);
    const double maxFreq = valueFrom(ask("R 030"), 6);
    const double maxFlow = valueFrom(ask("R 044"), 6);
    const double pulses = valueFrom(ask("R 114"), 6);
    const double units = valueFrom(ask("R 115"), 6);
    Text_maxfreq->setText("Max Freq=" + byMagnitude(maxFreq) + " Hz");
    Text_maxflo->setText("Max Flow=" + byMagnitude(maxFlow) + " " + ConfigUnits::flow());
    Text_pu->setText("Pulse per Unit=" + byMagnitude(pulses));
    Text_up->setText("Unit per Pulse=" + byMagnitude(units));
}

// A failed exchange puts "no response" in its own box, while every other box still updates.
void form_unit_select1::updateProcessVariables() {
    HandlerScope scope(*this);
    const QString noResponse = QStringLiteral("no response");
    bool ok = false;

    QString reply = ask("R 234", &ok);
    Text_csv->setText(ok ? NumberFormat::format(valueFrom(reply, 6), u"0.00000") + " V" : noResponse);

    Text_elapsed->setText(Timer_wait::ReadRegisterText(21, 14) + " Hrs");

    reply = ask("R 000", &ok);
    // A failed read counts as flow 0, which takes the branch below without asking R 007.
    const double flow = ok ? valueFrom(reply, 5) : 0;
    Text_flo_eng->setText(ok ? NumberFormat::format(flow, u"0.###") + " " + ConfigUnits::flow() : noResponse);

    // The mass rate is asked for only while flow is above zero. At zero or below, the flow value
    // itself is shown with " Kg/Hr", so 0 shows "0 Kg/Hr".
    if (flow > 0) {
        reply = ask("R 007", &ok);
        Text_vel->setText(ok ? NumberFormat::format(valueFrom(reply, 5), u"0.##") + " Kg/Hr" : noResponse);
    } else {
        Text_vel->setText(NumberFormat::format(flow, u"0.##") + " Kg/Hr");
    }

    reply = ask("R 020", &ok);
    // The total is read from zero-based index 4. Text that isNumericText rejects shows 0 rather
    // than a parsed prefix.
    const QStringView total = QStringView(reply).mid(4);
    const double totalValue = NumberFormat::isNumericText(total) ? NumberText::leadingNumberValue(total) : 0;
    Text_total->setText(ok ? adaptive(totalValue, Timer_wait::units().CurrentTotalUnit) : noResponse);

    reply = ask("R 012", &ok);
    Text_temp->setText(ok ? NumberFormat::format(valueFrom(reply, 6), u"0.##") + " " +
                                ConfigUnits::temperature()
                          : noResponse);

    reply = ask("R 067", &ok);
    Text_GHV->setText(ok ? NumberFormat::format(valueFrom(reply, 6), u"0.0") + " BTU/Ft3" : noResponse);

    reply = ask("R 013", &ok);
    // The alarm box shows the reply's text from character 6, not a number.
    Text_alarm->setText(ok ? "Alarm:" + textFrom(reply, 6) : QStringLiteral("Alarm=no response"));
}

// ConfigAlarmLines turns the R 106 reply into AlarmLineCount label lines. channel2Temp tells it
// whether channel 2's selector currently shows "Temp".
void form_unit_select1::updateAlarms() {
    HandlerScope scope(*this);
    bool replied = false;
    const QString reply = ask("R 106", &replied);
    const bool channel2Temp = Combo_420_ch2_data_select->currentText() == QStringLiteral("Temp");
    const ConfigAlarmLines alarms = ConfigAlarmLines::fromReply(replied, reply, channel2Temp);
    // With no reply, only the first label changes, and the other labels, the colour and AlarmWord
    // keep their old values.
    if (alarms.outcome == ConfigAlarmLines::Outcome::NoReply) {
        lblAlarms[0]->setText(alarms.lines[0]);
        return;
    }
    for (int i = 0; i < AlarmLineCount; ++i) lblAlarms[i]->setText(alarms.lines[i]);
    // Text that fits no line goes into the last label's tooltip.
    lblAlarms[AlarmLineCount - 1]->setToolTip(alarms.surplus);
    QPalette palette = lblAlarms[0]->palette();
    // Black only for NoAlarms; every other outcome that gets this far turns the first line red.
    palette.setColor(QPalette::WindowText,
                     alarms.outcome == ConfigAlarmLines::Outcome::NoAlarms ? Qt::black : Qt::red);
    lblAlarms[0]->setPalette(palette);
    // AlarmWord changes only when alarms are reported, so a NoAlarms reply leaves the last alarm
    // word in place.
    if (alarms.outcome == ConfigAlarmLines::Outcome::Alarms) AlarmWord = alarms.word;
}

void form_unit_select1::UpdatePasswordLevel() {
    HandlerScope scope(*this);
    // The level is read from character 5, rounded half to even, and shown with no decimals.
    const double level = wholeFrom(ask("R 017"), 5);
    lblPasswordLevel->setText("Password Level:" + NumberFormat::format(level, u"0"));
}

void form_unit_select1::GetHardware() {
    HandlerScope scope(*this);
    // Applies the bits without storing them in OptionBits.
    applyOptionBits(optionBitsOf(ask("R 247")));
}

// Bit 0 shows both frames, and the serial bus button then needs bit 2 as well. Without bit 0 the
// frames hide and the button shows. For example, bits 5 show frames and button, bits 1 show the
// frames only, and bits 0 show the button only.
void form_unit_select1::applyOptionBits(int bits) {
    const bool pulseAndOutput = bits & OptionPulseAndOutput;
    Frame_feq_settings->setVisible(pulseAndOutput);
    Frame_dig_out_select->setVisible(pulseAndOutput);
    Command_rs485->setVisible(!pulseAndOutput || (bits & OptionSerialBus));
}
