#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "link/tables.h"

// The constant tables that several windows read: the unit-name lists, the
// register table, the read-out items and the registers the data logger offers.
struct StartupTables {
    FlowUnitList FlowUnitNames;
    FlowUnitList TotalUnitNames;
    FlowUnitList VelocityUnitNames;
    FlowUnitList SizeUnitNames;
    std::array<QString, 2> TempUnitNames;      // by the value of register 38
    std::array<QString, 3> PressureUnitNames;  // by the value of register 36
    RegisterTableRows RegisterTable;
    DisplayItemRows DisplayItems;
    std::vector<std::int16_t> DefaultLogRegisters;
};

namespace Globals {

StartupTables& tables();
void resetTables();

// Fills the unit-name lists (slots 0-24 of the flow-unit lists), the register
// table, the read-out items and the logger's registers. Runs once at start-up.
void InitTables();

// The register table and the read-out items as InitTables writes them, for a
// window that keeps tables of its own derived from them.
void FillRegisterTable(RegisterTableRows& rows);
void FillDisplayItems(DisplayItemRows& rows);

// What the register browser's load writes into the flow-unit lists before
// InitTables runs: slot 25, which no reader reaches.
void WriteBrowserUnitSlots();

}  // namespace Globals
