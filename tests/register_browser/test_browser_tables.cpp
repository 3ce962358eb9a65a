/*
 * Pins the tables that RegisterBrowser::BuildTables returns. The register list holds registers 0
 * to 127 in rows 0 to 127. Then come 47 rows with register numbers of their own order, and an END
 * row at 175. The scan items are 21 shown items followed by an END item. The case tables check
 * single cells whose name, format, unit kind, unit text or display format differ from the startup
 * table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "register_browser/browser_tables.h"

namespace {

// Built once before any test runs, so every test in this file reads the same tables.
const BrowserTables tables = RegisterBrowser::BuildTables();

TEST(BrowserRegisterList, RowsPast127FollowTheirOwnOrderAndEndAtRow175) {
    // Row 128 + i holds registers[i]. For example, row 128 reads register 124 again, and row 174,
    // the 47th entry, reads register 247. Registers 124, 226 and 231 each occur in two rows, so a
    // register number alone does not identify a row.
    const std::vector<int> registers = {124, 226, 227, 233, 238, 240, 241, 242, 243, 244, 245, 232,
                                        239, 217, 226, 231, 211, 230, 231, 250, 251, 252, 253, 254,
                                        255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
                                        267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 247};
    for (int row = 0; row < 128; ++row) EXPECT_EQ(tables.RegisterList[row].RegisterNumber, row) << row;
    for (std::size_t i = 0; i < registers.size(); ++i)
        EXPECT_EQ(tables.RegisterList[128 + i].RegisterNumber, registers[i]) << 128 + i;
    // The END row carries register 0 and no format; only its name sets it apart from the row for
    // register 0.
    const RegisterInfo& end = tables.RegisterList[175];
    EXPECT_EQ(end.RegisterName, "END");
    EXPECT_EQ(end.RegisterNumber, 0);
    EXPECT_TRUE(end.ValueFormat.isEmpty());
    // Every slot after END up to RegisterTableSlots stays unnamed, while each of rows 0 to 174 has
    // a name.
    for (int row = 176; row < RegisterTableSlots; ++row)
        EXPECT_TRUE(tables.RegisterList[row].RegisterName.isEmpty());
    for (int row = 0; row < 175; ++row) EXPECT_FALSE(tables.RegisterList[row].RegisterName.isEmpty()) << row;
}

TEST(BrowserRegisterList, CellsThatDifferFromTheStartupTable) {
    // Past row 127 the row and the register number differ; for example, row 146 holds register
    // 231. Among these cases, only the UnitOwnText rows carry unit text.
    struct Case {
        int row;
        int reg;
        const char* name;
        const char* format;
        int unitKind;
        const char* unitText;
        const char* displayFormat;
    } cases[] = {
        {0, 0, "Flow Eng", "%f", UnitFlow, "", "0.##"},
        {8, 8, "FloVel_mhr", "%f", UnitNone, "", ""},
        {12, 12, "Gas_temp", "%f", UnitNone, "", ""},
        {18, 18, "Tot_low", "%f", UnitNone, "", "0.########"},
        {20, 20, "MassTotal", "%f", UnitNone, "", "0.########"},
        {35, 35, "ref_press", "%f", UnitPressure, "", ""},
        {41, 41, "gas_max_temp", "%f", UnitOwnText, "Kelvin", ""},
        {98, 98, "volt 20", "%f", UnitOwnText, "volt", ""},
        {99, 99, "flow 20", "%f", UnitOwnText, "M/Hr", ""},
        {111, 111, "RtdHiTemp_F", "%f", UnitOwnText, "Deg F", ""},
        {123, 123, "N/A", "%c", UnitNone, "", ""},
        {124, 124, "RST_Tot_dsbl", "%c", UnitNone, "", ""},
        {128, 124, "Tot_rst Inhibit", "%c", UnitNone, "", ""},
        {131, 233, "adc24_cnt", "%g", UnitNone, "", ""},
        {142, 226, "PwrC(1crv)", "%u", UnitNone, "", ""},
        {146, 231, "Kfactor", "%f", UnitNone, "", ""},
        {150, 253, "Tot24_rec1", "%l", UnitNone, "", ""},
        {156, 259, "Tot24_rec7", "%f", UnitNone, "", ""},
        {157, 260, "Tot24_rec7", "%f", UnitNone, "", ""},
        {174, 247, "Status2", "%u", UnitNone, "", ""},
    };
    for (const Case& c : cases) {
        const RegisterInfo& r = tables.RegisterList[c.row];
        EXPECT_EQ(r.RegisterNumber, c.reg) << c.row;
        EXPECT_EQ(r.RegisterName, c.name) << c.row;
        EXPECT_EQ(r.ValueFormat, c.format) << c.row;
        EXPECT_EQ(r.UnitKind, c.unitKind) << c.row;
        EXPECT_EQ(r.UnitText, c.unitText) << c.row;
        EXPECT_EQ(r.DisplayFormat, c.displayFormat) << c.row;
    }
}

// Item 15 has unit kind UnitNone but keeps the unit text " Kelvin", with a leading blank. The
// browser's scan test shows that no unit is added for that item.
TEST(BrowserScanItems, TwentyOneItemsThenEnd) {
    struct Case {
        int row;
        const char* name;
        int reg;
        int unitKind;
        const char* unitText;
        const char* displayFormat;
    } cases[] = {
        {0, "FlowEng", 0, UnitFlow, "", "0.###"},
        {7, "FloVel_mhr", 8, UnitOwnText, "M/Hr", "0.#########"},
        {8, "Total", 20, UnitTotal, "", "0.##########"},
        {10, "Gas Temp", 12, UnitTemperature, "", "0.#"},
        {15, "Gas Temp(K)", 101, UnitNone, " Kelvin", "0.#"},
        {20, "RTD9_res", 31, UnitOwnText, "Ohm", "0.###"},
    };
    for (const Case& c : cases) {
        const DisplayItem& item = tables.ScanItems[c.row];
        EXPECT_EQ(item.ItemName, c.name) << c.row;
        EXPECT_EQ(item.RegisterNumber, c.reg) << c.row;
        EXPECT_EQ(item.UnitKind, c.unitKind) << c.row;
        EXPECT_EQ(item.UnitText, c.unitText) << c.row;
        EXPECT_EQ(item.DisplayFormat, c.displayFormat) << c.row;
    }
    for (int row = 0; row < RegisterBrowser::ScanItemCount; ++row) {
        EXPECT_TRUE(tables.ScanItems[row].Shown) << row;
        // Items sit one per grid row from row 2 in column 1, so item n goes to grid row n + 2;
        // item 20 lands in row 22.
        EXPECT_EQ(tables.ScanItems[row].GridRow, row + 2) << row;
        EXPECT_EQ(tables.ScanItems[row].GridCol, 1) << row;
    }
    // Index 21 follows the 21 items as an END marker that is not shown and has grid row 0; index
    // 22 stays empty.
    const DisplayItem& end = tables.ScanItems[21];
    EXPECT_EQ(end.ItemName, "END");
    EXPECT_FALSE(end.Shown);
    EXPECT_EQ(end.GridRow, 0);
    EXPECT_TRUE(tables.ScanItems[22].ItemName.isEmpty());
}

}  // namespace
