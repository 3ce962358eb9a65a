/*
 * Drives the gas frame of the unit-selection window: it fills the gas list, rebuilds one label and
 * box per gas-table row for a gas name, and sends edited percentages to the meter. UpdateGasFrame
 * reads the percent register of each row that belongs to a mix and disables the other rows.
 * checkGasBox rounds a box and writes it only when it is the box last recorded by txtGas_Click and
 * its value changed; it then rereads the meter and recomputes the mix caption from the sum of all
 * boxes. txtGas_Click must run before a write, since it records the box and the value it held, and
 * both Enter and a click on the frame go through checkGasBox.
 */
#include <QKeyEvent>

#include "configuration/form_unit_select1.h"
#include "configuration/reply_values.h"
#include "link/number_format.h"
#include "link/software_version.h"
#include "platform/prompts.h"

using KD7M::GasTable;

namespace {

const QColor LightGrey(224, 224, 224);
const QColor LightRed(255, 192, 192);
const QString MixCaption = QStringLiteral("Mixora:");
const QString MethaneName = QStringLiteral("Methane");
const QString CarbonDioxideName = QStringLiteral("Carbon Dioxide");
constexpr double FullMix = 100.0;
constexpr int EnterKey = 13;

// The groups whose rows a mix edits, by the mix's name; empty for a single gas.
QStringList memberGroups(const QString& gasName) {
    // A mix name maps to the mix-group names whose rows it edits. Any other name gives an empty
    // list, which UpdateGasFrame treats as a single gas and so hides every row.
    if (gasName == KD7M::MixGroupDigester)
        return {KD7M::MixGroupAll, KD7M::MixGroupDigester, KD7M::MixGroupNaturalGas};
    if (gasName == KD7M::MixGroupOilAndGas)
        return {KD7M::MixGroupOilAndGas, KD7M::MixGroupAll, KD7M::MixGroupNaturalGas};
    return {};
}

// One decimal, halves to even, on the value as 15 significant digits spell it.
double roundToTenth(double value) {
    // The 15-digit text drops binary noise before the halfway test. 2.35 * 10 may not be exactly
    // 23.5 as a double, but its text is "23.5", which rounds half-even to 24 and gives 2.4. 2.25
    // gives 22.5, then 22, then 2.2.
    const double tenths = QString::number(value * 10, 'g', 15).toDouble();
    return NumberText::roundHalfEven(tenths) / 10;
}

QString percentText(double value) { return NumberFormat::format(value, u"0.0"); }

void setColours(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

void form_unit_select1::UpdateGasCombobox() {
    const KD7M::GasTableRows& table = GasTable();
    for (int i = 1; i <= KD7M::GasTableRowCount; ++i) {
        const QString& name = table[i].GasName;
        if (name == "Air" || name == MethaneName || name == KD7M::MixGroupDigester)
            Combo_gas_select->addItem(name);
    }
}

QString form_unit_select1::GetCurrentGasName() {
    HandlerScope scope(*this);
    const double code = ReplyValues::valueFrom(ReplyValues::ask("R 028"), 6);
    return KD7M::GasNameFromCode(QString::number(code, 'g', 15));
}

void form_unit_select1::VersionControlList(qint16 minimumVersion) {
    if (KD7M::GetSoftwareVersionNumber() >= minimumVersion) return;
    for (int position : {3, 6})
        if (position < Combo_gas_select->count()) Combo_gas_select->removeItem(position);
}

void form_unit_select1::GreyOutUnsupportedGases(qint16 minimumVersion) {
    if (KD7M::GetSoftwareVersionNumber() >= minimumVersion) return;
    DisableGasEntry(4);  // Propylene
    DisableGasEntry(8);  // Ethylene
}

void form_unit_select1::setGasRowColours(int row, bool enabled) {
    setColours(lblGas[row], QPalette::WindowText, enabled ? QColor(Qt::black) : LightGrey);
    setColours(txtGas[row], QPalette::Base, enabled ? QColor(Qt::white) : LightGrey);
}

void form_unit_select1::DisableGasEntry(int row) {
    if (row < 0 || row >= GasBoxCount) return;
    lblGas[row]->setEnabled(false);
    txtGas[row]->setEnabled(false);
    setGasRowColours(row, false);
}

QString form_unit_select1::ReturnGasPercent(const QString& reg) {
    HandlerScope scope(*this);
    return percentText(ReplyValues::valueFrom(ReplyValues::ask("R " + reg), 6));
}

void form_unit_select1::UpdateGasFrame(const QString& gasName) {
    HandlerScope scope(*this);
    const QStringList groups = memberGroups(gasName);
    for (int i = 1; i <= KD7M::GasTableRowCount; ++i) {
        const KD7M::GasTableEntry& row = GasTable()[i];
        lblGas[i]->setText(row.GasName);
        txtGas[i]->setText("0.0");
        lblGas[i]->setEnabled(true);
        txtGas[i]->setEnabled(true);
        setGasRowColours(i, true);
        // Every row is first reset to enabled, "0.0" and normal colours, so rows a previous gas
        // disabled come back. Only Methane and Carbon Dioxide rows outside the mix group start
        // visible.
        const bool shown = row.MixGroup != KD7M::MixGroupMix &&
                           (row.GasName == MethaneName || row.GasName == CarbonDioxideName);
        lblGas[i]->setVisible(shown);
        txtGas[i]->setVisible(shown);
        if (groups.isEmpty()) {
            Frame_gas_select->setTitle(MixCaption);
            setColours(Frame_gas_select, QPalette::Window, palette().color(QPalette::Button));
            lblGas[i]->setVisible(false);
            txtGas[i]->setVisible(false);
            continue;
        }
        if (groups.contains(row.MixGroup))
            txtGas[i]->setText(ReturnGasPercent(row.PercentRegister));
        else
            DisableGasEntry(i);
        // The rebuild only shows what the meter holds; it never writes it back.
        checkGasBox(1, false);
    }
}

double form_unit_select1::gasBoxNumber(int index) const {
    const QString text = txtGas[index]->text();
    return NumberFormat::isNumericText(text) ? NumberFormat::shownNumberValue(text) : 0;
}

void form_unit_select1::setMixCaption(double sum) {
    // The sum is compared as one-decimal text, so a sum off by binary noise, such as
    // 99.99999999999999, still counts as 100.0 and keeps the plain caption. Any other sum turns
    // the frame light red and names the sum.
    const bool full = NumberFormat::format(sum, u"0.0") == NumberFormat::format(FullMix, u"0.0");
    if (full) {
        Frame_gas_select->setTitle(MixCaption);
        setColours(Frame_gas_select, QPalette::Window, palette().color(QPalette::Button));
        return;
    }
    Frame_gas_select->setTitle("Mixora: Mix is not 100%, currently at " + NumberFormat::generalText(sum) +
                               "%");
    setColours(Frame_gas_select, QPalette::Window, LightRed);
}

void form_unit_select1::txtGas_Validate(int index) { checkGasBox(index, true); }

void form_unit_select1::checkGasBox(int index, bool writeAllowed) {
    if (index < 0 || index >= GasBoxCount) return;
    HandlerScope scope(*this);
    setCursor(Qt::WaitCursor);
    double value = roundToTenth(gasBoxNumber(index));
    const KD7M::GasTableEntry& row = GasTable()[index];
    const LastGasEntry& last = lastGasEntry();
    // Box 0 is no gas: it is never written.
    const bool writable = writeAllowed && index != 0 && index == last.LastGasBox;
    const QString refusal = writable ? NumberFormat::tooLargeRefusal(txtGas[index]->text()) : QString();
    if (!refusal.isEmpty()) {
        Prompts::message(refusal);
    } else if (value > FullMix) {
        Prompts::message(row.GasName + " can not be over 100%");
        value = 0;
    }
    QString shown = percentText(value);
    if (!refusal.isEmpty()) {
        // Nothing goes out: the box shows again what the meter holds.
        shown = ReturnGasPercent(row.PercentRegister);
    } else if (writable && value != last.LastGasValue) {
        QString reply;
        KD7M::SendCommandAndPause("S " + row.PercentRegister + " " + QString::number(value, 'f', 1) + "\r",
                                  reply);
        // The box shows what the meter took, not what was typed.
        shown = ReturnGasPercent(row.PercentRegister);
    }
    txtGas[index]->setText(shown);
    double sum = 0;
    for (int i = 1; i <= KD7M::GasTableRowCount; ++i) sum += gasBoxNumber(i);
    setMixCaption(sum);
    unsetCursor();
}

void form_unit_select1::txtGas_Click(int index) {
    if (index < 0 || index >= GasBoxCount) return;
    LastGasEntry& last = lastGasEntry();
    last.LastGasValue = gasBoxNumber(index);
    last.LastGasBox = static_cast<qint16>(index);
    txtGas[index]->selectAll();
}

void form_unit_select1::txtGas_KeyPress(int index, int key) {
    if (key != EnterKey || index < 0 || index >= GasBoxCount) return;
    HandlerScope scope(*this);
    txtGas_Validate(index);
    const int next = index + 1;
    if (next >= GasBoxCount) return;
    // When the next box is disabled, the focus goes back one box instead: Enter in box 2 with box
    // 3 disabled moves to box 1. A target of box 0, or a hidden box, leaves the focus where it is.
    const int target = txtGas[next]->isEnabled() ? next : index - 1;
    if (target <= 0 || txtGas[target]->isHidden()) return;
    moveFocusQuietly(txtGas[target]);
    txtGas_Click(target);
}

void form_unit_select1::Frame_gas_select_Click() {
    HandlerScope scope(*this);
    const QString gas = GetCurrentGasName();
    if (gas != KD7M::MixGroupOilAndGas && gas != KD7M::MixGroupDigester) return;
    const int box = lastGasEntry().LastGasBox;
    // The last recorded box is checked with writing allowed before the focus leaves it. An index
    // out of range is ignored by checkGasBox.
    txtGas_Validate(box);
    if (box >= 0 && box < GasBoxCount) txtGas[box]->setCursorPosition(0);
    if (Command_24_hrs->isHidden()) {
        Prompts::message("The focus cannot move to the Daily Total button: it is not shown.");
        return;
    }
    moveFocusQuietly(Command_24_hrs);
}

void form_unit_select1::moveFocusQuietly(QWidget* target) {
    // The box that loses the focus here was just checked by the caller.
    quietFocusMove_ = true;
    target->setFocus(Qt::OtherFocusReason);
    quietFocusMove_ = false;
}
