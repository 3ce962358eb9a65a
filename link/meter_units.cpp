#include "link/meter_units.h"

#include "link/kd7m.h"
#include "link/number_text.h"
#include "link/shared_registers.h"
#include "link/startup_tables.h"
#include "link/timer_wait.h"

namespace Timer_wait {
namespace {

constexpr int LastPlainCode = 11;
constexpr int CodeOffset = 3;  // codes 12-14 name no unit
constexpr int LastCode = 27;
constexpr int LastIndex = FlowUnitCount - 1;

// The two characters from the sixth of a reply, as a whole number; the meter
// sends whole codes, so the rounding (halves to even) only matters for junk.
int codeOf(const QString& reply) { return int(NumberText::wholeValue(QStringView(reply).mid(5, 2))); }

QString readUnitReply(int reg, bool& answered) {
    QString reply;
    answered = KD7M::SendCommand(MeterRegisters::readRequestPadded(reg), reply);
    return reply;
}

template <typename List>
void setIfInList(int code, const List& names, int& index, QString& text) {
    if (code < 0 || code >= int(names.size())) return;
    index = code;
    text = names[code];
}

}  // namespace

CurrentUnits& units() {
    static CurrentUnits state;
    return state;
}

void resetUnits() { units() = CurrentUnits(); }

int UnitIndexToCode(int index) {
    if (index < 0 || index > LastIndex) return 0;
    return index <= LastPlainCode ? index : index + CodeOffset;
}

int UnitCodeToIndex(int code) {
    if (code >= 0 && code <= LastPlainCode) return code;
    if (code > LastPlainCode + CodeOffset && code <= LastCode) return code - CodeOffset;
    return 0;
}

void ReadMeterUnits() {
    WaitMs(100);
    CurrentUnits& u = units();
    const StartupTables& t = Globals::tables();
    bool answered = false;
    const QString flowReply = readUnitReply(MeterRegisters::FlowUnitCode, answered);
    if (!answered) return;
    const int index = UnitCodeToIndex(codeOf(flowReply));
    u.FlowUnitIndex = index;
    u.CurrentFlowUnit = t.FlowUnitNames[index];
    u.CurrentTotalUnit = t.TotalUnitNames[index];
    u.CurrentVelocityUnit = t.VelocityUnitNames[index];
    u.CurrentSizeUnit = t.SizeUnitNames[index];
    // A failed read of these two gives "" and so code 0; it is not tested.
    setIfInList(codeOf(readUnitReply(MeterRegisters::ref_temp_unit, answered)), t.TempUnitNames,
                u.TempUnitIndex, u.CurrentTempUnit);
    setIfInList(codeOf(readUnitReply(MeterRegisters::press_unit, answered)), t.PressureUnitNames,
                u.PressureUnitIndex, u.CurrentPressureUnit);
}

}  // namespace Timer_wait
