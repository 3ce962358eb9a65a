#pragma once

#include <QString>

// The meter's units as last read, for every window's labels. Written only by
// Timer_wait::ReadMeterUnits; "" or 0 until its first run.
struct CurrentUnits {
    int FlowUnitIndex = 0;      // 0-24, into the flow-unit lists
    int TempUnitIndex = 0;      // 0 "Deg F", 1 "Deg C"
    int PressureUnitIndex = 0;  // 0 "mmHG", 1 "Psia", 2 "Bara"
    QString CurrentFlowUnit;
    QString CurrentTotalUnit;
    QString CurrentVelocityUnit;
    QString CurrentSizeUnit;
    QString CurrentTempUnit;
    QString CurrentPressureUnit;
};

namespace Timer_wait {

CurrentUnits& units();
void resetUnits();

// The meter's flow-unit code (register 22) for a flow-unit list index: 0-11
// as they are, 12-24 plus 3. An index outside 0-24 gives code 0.
int UnitIndexToCode(int index);

// The flow-unit list index for a meter code: 0-11 as they are, 15-27 minus 3.
// Codes 12-14 name no unit of the lists and give 0, and so does any code
// outside 0-27, so the index always stays inside the lists.
int UnitCodeToIndex(int code);

// Reads registers 22, 38 and 36 and sets the current units. A read without
// reply leaves the flow units as they were; a code outside its list leaves
// that unit's index and text as they were.
void ReadMeterUnits();

}  // namespace Timer_wait
