#pragma once

#include <QString>

#include "link/meter_units.h"
#include "link/startup_tables.h"

// The unit texts of the configuration window, by the current unit indices.
namespace ConfigUnits {

inline QString flow() { return Globals::tables().FlowUnitNames[Timer_wait::units().FlowUnitIndex]; }
inline QString size() { return Globals::tables().SizeUnitNames[Timer_wait::units().FlowUnitIndex]; }
inline QString temperature() { return Globals::tables().TempUnitNames[Timer_wait::units().TempUnitIndex]; }
inline QString pressure() {
    return Globals::tables().PressureUnitNames[Timer_wait::units().PressureUnitIndex];
}
// The unit of a 4-20 mA channel by what it carries: 0 flow, anything else temperature.
inline QString ofChannel(int kind) { return kind != 0 ? temperature() : flow(); }

}  // namespace ConfigUnits
