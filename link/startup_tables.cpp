/*
 * Holds the constant unit-name, register and read-out tables, and copies them into the one shared
 * StartupTables object that tables() keeps. InitTables fills the unit lists, the register table,
 * the read-out items and the logger's default registers. FillRegisterTable and FillDisplayItems
 * also serve windows that want copies of their own. resetTables swaps in a default-constructed
 * object, which leaves every table empty until InitTables runs again. WriteBrowserUnitSlots writes
 * only slot 25 of the four flow-unit lists, a slot the 25 unit rows never reach.
 */
#include "link/startup_tables.h"

#include <cstddef>

namespace Globals {
namespace {

// One flow unit together with the total, velocity and pipe-size names that go with it. Row i fills
// slot i of each of the four flow-unit lists, so the four lists stay aligned by index.
struct FlowUnitRow {
    // Shown for flow readings, for example "SCFM" in row 0.
    const char* flow;
    // The unit of the totalised amount, for example "SCF" for both SCFM and SCFH.
    const char* total;
    // The velocity unit that pairs with this flow unit.
    const char* velocity;
    // The pipe-size unit: "In" or "mm" in every row.
    const char* size;
};

// By flow-unit table index (0-24), not by the meter's unit code.
constexpr std::array<FlowUnitRow, FlowUnitCount> FlowUnitRows = {{
    {"SCFM", "SCF", "SFT/Min", "In"},     // 0
    {"SCFH", "SCF", "SFT/Hr", "In"},      // 1
    {"NM3/Hr", "NM3", "NM/Hr", "mm"},     // 2
    {"NM3/Min", "NM3", "M/Min", "mm"},    // 3
    {"KG/Hr", "KG", "NM/Hr", "mm"},       // 4
    {"KG/Min", "KG", "NM/Min", "mm"},     // 5
    {"KG/Sec", "KG", "NM/Sec", "mm"},     // 6
    {"LB/Hr", "LB", "SFT/Hr", "In"},      // 7
    {"LB/Min", "LB", "SFT/Min", "In"},    // 8
    {"LB/Sec", "LB", "SFT/Sec", "In"},    // 9
    {"NLPH", "NLP", "NM/Hr", "mm"},       // 10
    {"NLPM", "NLP", "NM/Min", "mm"},      // 11
    {"MMSCFD", "MMSCF", "MMSFPD", "In"},  // 12
    {"LBS/D", "LB", "SFT/D", "In"},       // 13
    {"SLPM", "SL", "NM/Min", "mm"},       // 14
    {"NLPS", "NL", "NM/Sec", "mm"},       // 15
    {"MSCFD", "MSCF", "MSFPD", "In"},     // 16
    {"SM3/Hr", "SM3", "NM/Hr", "mm"},     // 17
    {"MT/Hr", "MT", "MT/Hr", "mm"},       // 18
    {"NM3/D", "NM3", "NM/D", "mm"},       // 19
    {"MMSCFM", "MMSCF", "MMSFPM", "In"},  // 20
    {"SCFD", "SCF", "SFPD", "In"},        // 21
    {"MCFD", "MCF", "MFPD", "In"},        // 22
    {"SM3/M", "SM3", "SMPM", "mm"},       // 23
    {"SM3/D", "SM3", "SMPD", "mm"},       // 24
}};

// fillUnitLists copies these in order, so TempUnitNames[0] is "Deg F" and [1] is "Deg C".
constexpr std::array<const char*, 2> TempUnits = {"Deg F", "Deg C"};
// Copied in order into PressureUnitNames: 0 is mmHG, 1 is Psia and 2 is Bara.
constexpr std::array<const char*, 3> PressureUnits = {"mmHG", "Psia", "Bara"};

// The register browser's own names for slot 25.
constexpr FlowUnitRow BrowserSlot25 = {"MCFD", "MCF", "FT/D", "Ft^2"};
// One past the last unit row (24), and still inside the 28 slots of a flow-unit list.
constexpr int BrowserSlot = 25;

// Compile-time form of RegisterInfo without the register number; FillRegisterTable takes that
// number from the row's position.
struct RegisterRow {
    const char* name;
    // Empty only for rows 128, 129 and END.
    const char* valueFormat;
    // Together with unitText it decides the unit that follows a value. In this table, unitText is
    // filled exactly in the UnitOwnText rows.
    UnitSource unitKind;
    const char* unitText;
    // Set only for Flow, Tot_low, Total and max_flow; every other row has an empty pattern.
    const char* displayFormat;
};

// Row index = register number. The "END" row follows the last register.
constexpr RegisterRow RegisterRows[] = {
    {"Flow", "%f", UnitFlow, "", "0.##"},               // 0
    {"FloAvgCnt", "%f", UnitNone, "", ""},              // 1
    {"FloFltCnt", "%f", UnitNone, "", ""},              // 2
    {"TSV_AvgCnt", "%f", UnitNone, "", ""},             // 3
    {"Not used", "%f", UnitNone, "", ""},               // 4
    {"TSI_AvgCnt", "%f", UnitNone, "", ""},             // 5
    {"Dsp ComCheck", "%u", UnitNone, "", ""},           // 6
    {"FloVelEng", "%f", UnitNone, "", ""},              // 7
    {"FloVel_mhr", "%f", UnitOwnText, "m/hr", ""},      // 8
    {"Ma_420_ch1", "%f", UnitNone, "", ""},             // 9
    {"Ma_420_ch2", "%f", UnitNone, "", ""},             // 10
    {"Feq_value", "%f", UnitNone, "", ""},              // 11
    {"Gas_temp", "%f", UnitTemperature, "", ""},        // 12
    {"Errlog", "%s", UnitNone, "", ""},                 // 13
    {"Not used", "%c", UnitNone, "", ""},               // 14
    {"Csv", "%f", UnitNone, "", ""},                    // 15
    {"Manufacture", "%s", UnitNone, "", ""},            // 16
    {"AccessLevel", "%c", UnitNone, "", ""},            // 17
    {"Tot_low", "%f", UnitNone, "", "0.########"},      // 18
    {"Tot_Hi_Cnt", "%l", UnitNone, "", ""},             // 19
    {"Total", "%f", UnitTotal, "", "0.########"},       // 20
    {"ElapsedTime[Hrs]", "%f", UnitNone, "", ""},       // 21
    {"FlowUnitCode", "%c", UnitNone, "", ""},           // 22
    {"Soft.Version", "%s", UnitNone, "", ""},           // 23
    {"AccessPswd", "%f", UnitNone, "", ""},             // 24
    {"mflo_20ma", "%f", UnitNone, "", ""},              // 25
    {"mflo_4ma", "%f", UnitNone, "", ""},               // 26
    {"temp_20ma", "%f", UnitNone, "", ""},              // 27
    {"temp_4ma", "%f", UnitNone, "", ""},               // 28
    {"zro_cutoff", "%f", UnitNone, "", ""},             // 29
    {"max_freq[Hz]", "%f", UnitNone, "", ""},           // 30
    {"RTD9_res", "%f", UnitNone, "", ""},               // 31
    {"pipe_id", "%c", UnitNone, "", ""},                // 32
    {"cal_date", "%s", UnitNone, "", ""},               // 33
    {"serial_nb", "%s", UnitNone, "", ""},              // 34
    {"ref_press", "%f", UnitPressure, "", ""},          // 35
    {"press_unit", "%c", UnitNone, "", ""},             // 36
    {"ref_temp", "%f", UnitTemperature, "", ""},        // 37
    {"ref_temp_unit", "%c", UnitNone, "", ""},          // 38
    {"loop_id", "%s", UnitNone, "", ""},                // 39
    {"filter", "%f", UnitNone, "", ""},                 // 40
    {"gas_max_temp", "%f", UnitOwnText, "Kelvin", ""},  // 41
    {"password", "%s", UnitNone, "", ""},               // 42
    {"gas_dns1", "%f", UnitNone, "", ""},               // 43
    {"max_flow", "%f", UnitFlow, "", "0.##"},           // 44
    {"Flow_Sim", "%f", UnitNone, "", ""},               // 45
    {"Temp_Sim", "%f", UnitNone, "", ""},               // 46
    {"ADC_fact", "%s", UnitNone, "", ""},               // 47
    {"Flo_4ma_cnt", "%u", UnitNone, "", ""},            // 48
    {"Flo_20ma_cnt", "%u", UnitNone, "", ""},           // 49
    {"Tmp_4ma_cnt", "%u", UnitNone, "", ""},            // 50
    {"Tmp_20ma_cnt", "%u", UnitNone, "", ""},           // 51
    {"dsp1l1", "%c", UnitNone, "", ""},                 // 52
    {"dsp1l2", "%c", UnitNone, "", ""},                 // 53
    {"dsp2l1", "%c", UnitNone, "", ""},                 // 54
    {"dsp2l2", "%c", UnitNone, "", ""},                 // 55
    {"AltDsp", "%c", UnitNone, "", ""},                 // 56
    {"control", "%c", UnitNone, "", ""},                // 57
    {"Csv_Sim", "%f", UnitNone, "", ""},                // 58
    {"Model", "%s", UnitNone, "", ""},                  // 59
    {"volt 1", "%f", UnitOwnText, "volt", ""},          // 60
    {"flow 1", "%f", UnitOwnText, "M/Hr", ""},          // 61
    {"volt 2", "%f", UnitOwnText, "volt", ""},          // 62
    {"flow 2", "%f", UnitOwnText, "M/Hr", ""},          // 63
    {"volt 3", "%f", UnitOwnText, "volt", ""},          // 64
    {"flow 3", "%f", UnitOwnText, "M/Hr", ""},          // 65
    {"volt 4", "%f", UnitOwnText, "volt", ""},          // 66
    {"flow 4", "%f", UnitOwnText, "M/Hr", ""},          // 67
    {"volt 5", "%f", UnitOwnText, "volt", ""},          // 68
    {"flow 5", "%f", UnitOwnText, "M/Hr", ""},          // 69
    {"volt 6", "%f", UnitOwnText, "volt", ""},          // 70
    {"flow 6", "%f", UnitOwnText, "M/Hr", ""},          // 71
    {"volt 7", "%f", UnitOwnText, "volt", ""},          // 72
    {"flow 7", "%f", UnitOwnText, "M/Hr", ""},          // 73
    {"volt 8", "%f", UnitOwnText, "volt", ""},          // 74
    {"flow 8", "%f", UnitOwnText, "M/Hr", ""},          // 75
    {"volt 9", "%f", UnitOwnText, "volt", ""},          // 76
    {"flow 9", "%f", UnitOwnText, "M/Hr", ""},          // 77
    {"volt 10", "%f", UnitOwnText, "volt", ""},         // 78
    {"flow 10", "%f", UnitOwnText, "M/Hr", ""},         // 79
    {"volt 11", "%f", UnitOwnText, "volt", ""},         // 80
    {"flow 11", "%f", UnitOwnText, "M/Hr", ""},         // 81
    {"volt 12", "%f", UnitOwnText, "volt", ""},         // 82
    {"flow 12", "%f", UnitOwnText, "M/Hr", ""},         // 83
    {"volt 13", "%f", UnitOwnText, "volt", ""},         // 84
    {"flow 13", "%f", UnitOwnText, "M/Hr", ""},         // 85
    {"volt 14", "%f", UnitOwnText, "volt", ""},         // 86
    {"flow 14", "%f", UnitOwnText, "M/Hr", ""},         // 87
    {"volt 15", "%f", UnitOwnText, "volt", ""},         // 88
    {"flow 15", "%f", UnitOwnText, "M/Hr", ""},         // 89
    {"volt 16", "%f", UnitOwnText, "volt", ""},         // 90
    {"flow 16", "%f", UnitOwnText, "M/Hr", ""},         // 91
    {"volt 17", "%f", UnitOwnText, "volt", ""},         // 92
    {"flow 17", "%f", UnitOwnText, "M/Hr", ""},         // 93
    {"volt 18", "%f", UnitOwnText, "volt", ""},         // 94
    {"flow 18", "%f", UnitOwnText, "M/Hr", ""},         // 95
    {"volt 19", "%f", UnitOwnText, "volt", ""},         // 96
    {"flow 19", "%f", UnitOwnText, "M/Hr", ""},         // 97
    {"volt 20", "%f", UnitOwnText, "volt", ""},         // 98
    {"flow 20", "%f", UnitOwnText, "M/Hr", ""},         // 99
    {"sim_stat", "%c", UnitNone, "", ""},               // 100
    {"gas_temp_K", "%f", UnitNone, "", ""},             // 101
    {"HiFloLmt", "%f", UnitNone, "", ""},               // 102
    {"LoFloLmt", "%f", UnitNone, "", ""},               // 103
    {"HiTempLmt", "%f", UnitNone, "", ""},              // 104
    {"LoTempLmt", "%f", UnitNone, "", ""},              // 105
    {"Status", "%d", UnitNone, "", ""},                 // 106
    {"input_sel", "%c", UnitNone, "", ""},              // 107
    {"output_sel", "%c", UnitNone, "", ""},             // 108
    {"RtdHiRes", "%f", UnitOwnText, "ohm", ""},         // 109
    {"RtdLoRes", "%f", UnitOwnText, "ohm", ""},         // 110
    {"RtdHiTemp_F", "%f", UnitOwnText, "Deg F", ""},    // 111
    {"RtdLoTemp_F", "%f", UnitOwnText, "Deg F", ""},    // 112
    {"Rx", "%f", UnitOwnText, "ohm", ""},               // 113
    {"Pulse/Unit", "%f", UnitNone, "", ""},             // 114
    {"Unit/Pulse", "%f", UnitNone, "", ""},             // 115
    {"Density#2", "%f", UnitNone, "", ""},              // 116
    {"Tsi_volt", "%f", UnitNone, "", ""},               // 117
    {"Tsi_cur", "%f", UnitNone, "", ""},                // 118
    {"Tsv_volt", "%f", UnitNone, "", ""},               // 119
    {"Tsi_res", "%f", UnitNone, "", ""},                // 120
    {"Baud code", "%c", UnitNone, "", ""},              // 121
    {"Parity code", "%c", UnitNone, "", ""},            // 122
    {"Data bit code", "%c", UnitNone, "", ""},          // 123
    {"Stop bit code", "%c", UnitNone, "", ""},          // 124
    {"Bus type", "%c", UnitNone, "", ""},               // 125
    {"Tsi_ratio", "%f", UnitNone, "", ""},              // 126
    {"RTD9_max_res", "%f", UnitNone, "", ""},           // 127
    {"RTD_ratio", "", UnitNone, "", ""},                // 128
    {"ADC24_cnt", "", UnitNone, "", ""},                // 129
    {"Tot2 low", "%c", UnitNone, "", ""},               // 130
    {"Tot2 cnt", "%l", UnitNone, "", ""},               // 131
    {"Tot3 low", "%f", UnitNone, "", ""},               // 132
    {"Tot3 cnt", "%l", UnitNone, "", ""},               // 133
    {"CRC", "%u", UnitNone, "", ""},                    // 134
    {"PwrC(1crv)", "%u", UnitNone, "", ""},             // 135
    {"TotE (1crv)", "%u", UnitNone, "", ""},            // 136
    {"K Factor %", "%f", UnitNone, "", ""},             // 137
    {"END", "", UnitNone, "", ""},                      // 138
};

// Compile-time form of a DisplayItem. FillDisplayItems adds the visibility and grid position that
// all rows share.
struct DisplayRow {
    const char* name;
    // A row number in RegisterRows, for example 101 for gas_temp_K. Items do not follow register
    // order: Total (20) comes before Csv12 (15).
    int registerNumber;
    UnitSource unitKind;
    const char* unitText;
    const char* displayFormat;
};

// " Kelvin" of "Gas Temp(K)" stands with UnitNone, so no unit follows that value.
constexpr DisplayRow DisplayRows[] = {
    {"Flow", 0, UnitFlow, "", "0.###"},                     // 0
    {"CSVAvgCnt", 1, UnitNone, "", "0.#"},                  // 1
    {"CSVFltCnt", 2, UnitNone, "", "0.#"},                  // 2
    {"TSV_avr_cnt", 3, UnitNone, "", "0.#"},                // 3
    {"RTD 9 Ohm", 4, UnitNone, "", "0.#"},                  // 4
    {"TSI_avr_cnt", 5, UnitNone, "", "0.#"},                // 5
    {"FloVelEng", 7, UnitVelocity, "", "0.#"},              // 6
    {"FloVel_mhr", 8, UnitOwnText, "M/Hr", "0.#########"},  // 7
    {"Total", 20, UnitTotal, "", "0.###"},                  // 8
    {"Csv12", 15, UnitOwnText, "Volt", "0.####"},           // 9
    {"Gas Temp", 12, UnitTemperature, "", "0.0"},           // 10
    {"Ma_420_CH1", 9, UnitNone, "", ""},                    // 11
    {"Ma_420_CH2", 10, UnitNone, "", ""},                   // 12
    {"Feq_value", 11, UnitNone, "", ""},                    // 13
    {"Elapsed Time", 21, UnitOwnText, "Hr", "0.#"},         // 14
    {"Gas Temp(K)", 101, UnitNone, " Kelvin", "0.#"},       // 15
    {"Tsi_volt", 117, UnitOwnText, "Volt", "0.####"},       // 16
    {"Tsi_cur", 118, UnitOwnText, "Amp", ""},               // 17
    {"Tsv_volt", 119, UnitOwnText, "volt", "0.####"},       // 18
    {"Tsi_res", 120, UnitOwnText, "Ohm", "0.###"},          // 19
    {"RTD9_res", 31, UnitOwnText, "Ohm", "0.###"},          // 20
};

// The registers the data logger offers, in the order offered: Csv, Flow, FloVel_mhr, Gas_temp,
// Total, ElapsedTime and Tsi_volt. The logger window looks up their names by indexing the register
// table with these numbers, so each one must be a row there.
constexpr std::array<std::int16_t, 7> LogRegisters = {15, 0, 8, 12, 20, 21, 117};

// Fills slots 0-24 of each flow-unit list from the matching unit row, then the temperature and
// pressure names in order. Slots 25-27 keep whatever they held.
void fillUnitLists(StartupTables& t) {
    for (std::size_t i = 0; i < FlowUnitRows.size(); ++i) {
        t.FlowUnitNames[i] = FlowUnitRows[i].flow;
        t.TotalUnitNames[i] = FlowUnitRows[i].total;
        t.VelocityUnitNames[i] = FlowUnitRows[i].velocity;
        t.SizeUnitNames[i] = FlowUnitRows[i].size;
    }
    for (std::size_t i = 0; i < TempUnits.size(); ++i) t.TempUnitNames[i] = TempUnits[i];
    for (std::size_t i = 0; i < PressureUnits.size(); ++i) t.PressureUnitNames[i] = PressureUnits[i];
}

}  // namespace

// Copies all 139 rows, END included, into slots 0-138 and numbers each row by its position, so row
// 23 gets register number 23. Slots 139-279 are not touched.
void FillRegisterTable(RegisterTableRows& rows) {
    for (std::size_t i = 0; i < std::size(RegisterRows); ++i) {
        const RegisterRow& row = RegisterRows[i];
        rows[i] = {row.name, row.valueFormat, row.unitKind, row.unitText, row.displayFormat, int(i)};
    }
    // The END row stands for no register, so its position-derived number 138 is replaced by 0.
    rows[std::size(RegisterRows) - 1].RegisterNumber = 0;  // the END row
}

// Each of the 21 items is marked shown, placed in grid column 1 and given grid row index + 2. Flow
// therefore lands on row 2 and RTD9_res on row 22. Spare is not written here.
void FillDisplayItems(DisplayItemRows& rows) {
    for (std::size_t i = 0; i < std::size(DisplayRows); ++i) {
        const DisplayRow& row = DisplayRows[i];
        DisplayItem& item = rows[i];
        item.ItemName = row.name;
        item.Shown = true;
        item.GridRow = int(i) + 2;
        item.GridCol = 1;
        item.RegisterNumber = row.registerNumber;
        item.UnitKind = row.unitKind;
        item.UnitText = row.unitText;
        item.DisplayFormat = row.displayFormat;
    }
    // Slot 21, right after the last item, becomes a default item (not shown, grid 0/0, register 0)
    // named END. Slots 22-30 are left as they were.
    DisplayItem& end = rows[std::size(DisplayRows)];
    end = DisplayItem();
    end.ItemName = "END";
}

// The single shared instance, built on first use as a function-local static. All the filling
// functions here write into it, and every caller sees the same object.
StartupTables& tables() {
    static StartupTables state;
    return state;
}

// Assigns a default-constructed object. This leaves every unit name empty, every register row
// numbered 0 and the logger list empty until InitTables runs again; it also clears slot 25.
void resetTables() { tables() = StartupTables(); }

// Each step writes its own members, so their order does not matter. Running this again writes the
// same values, because DefaultLogRegisters is replaced rather than appended to.
void InitTables() {
    StartupTables& t = tables();
    fillUnitLists(t);
    FillRegisterTable(t.RegisterTable);
    FillDisplayItems(t.DisplayItems);
    t.DefaultLogRegisters.assign(LogRegisters.begin(), LogRegisters.end());
}

// Writes slot 25 only, which fillUnitLists leaves alone, so calling this before or after
// InitTables gives the same lists.
void WriteBrowserUnitSlots() {
    StartupTables& t = tables();
    t.FlowUnitNames[BrowserSlot] = BrowserSlot25.flow;
    t.TotalUnitNames[BrowserSlot] = BrowserSlot25.total;
    t.VelocityUnitNames[BrowserSlot] = BrowserSlot25.velocity;
    t.SizeUnitNames[BrowserSlot] = BrowserSlot25.size;
}

}  // namespace Globals
