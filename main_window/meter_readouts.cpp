/*
 * Builds the main window's read-out texts from fixed meter registers, each value followed by a
 * unit name picked through the current units, which readUnits refreshes from the meter.
 */
#include "main_window/meter_readouts.h"

#include "link/meter_units.h"
#include "link/register_reads.h"
#include "link/startup_tables.h"

namespace MeterReadouts {
namespace {

// Registers and read-out items of the four read-outs.
constexpr int FlowRegister = 0, FlowItem = 0;
constexpr int TemperatureRegister = 12, TemperatureItem = 10;
constexpr int TotalRegister = 20, TotalItem = 8;
constexpr int ElapsedRegister = 21, ElapsedItem = 14;

}  // namespace

void readUnits() { Timer_wait::ReadMeterUnits(); }

// The unit indexes pick names from the tables that initTables builds, so those tables must be
// built before any read-out text is asked for.
QString flowText() {
    return Timer_wait::ReadRegisterAutoFormat(FlowRegister, FlowItem) + " " +
           Globals::tables().FlowUnitNames[Timer_wait::units().FlowUnitIndex];
}

QString temperatureText() {
    return Timer_wait::ReadRegisterAutoFormat(TemperatureRegister, TemperatureItem) + " " +
           Globals::tables().TempUnitNames[Timer_wait::units().TempUnitIndex];
}

QString totalText() {
    return Timer_wait::ReadRegisterAutoFormat(TotalRegister, TotalItem) + " " +
           Timer_wait::units().CurrentTotalUnit;
}

// Elapsed time is read as plain text rather than auto-formatted, and always carries the fixed
// hours unit.
QString elapsedTimeText() { return Timer_wait::ReadRegisterText(ElapsedRegister, ElapsedItem) + " Hr"; }

double value(int registerNumber) { return Timer_wait::ReadRegisterValue(registerNumber); }

void initTables() { Globals::InitTables(); }

}  // namespace MeterReadouts
