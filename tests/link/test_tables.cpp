/*
 * Checks the startup tables that InitTables builds: the register table, the display items, the
 * unit-name lists and the logger's default registers. Expected rows are written out separately
 * here, as names, value-format codes and unit cells, and compared slot by slot, including the
 * slots past the filled rows, which must stay blank. SetUp and TearDown both reset the tables,
 * because InitTables and WriteBrowserUnitSlots write into the same shared object.
 * WriteBrowserUnitSlots must touch only slot 25 of the four flow-related lists. InitTables must
 * overwrite slots 0 to 24 of those lists and leave the slots after 25 alone.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <set>

#include "link/startup_tables.h"

namespace {

class StartupTablesTest : public ::testing::Test {
  protected:
    void SetUp() override { Globals::resetTables(); }
    void TearDown() override { Globals::resetTables(); }
    StartupTables& t = Globals::tables();
};

// The register names by number, 0 to 137, then the END row.
QStringList expectedRegisterNames() {
    // Names for registers 0 to 59.
    QStringList names = {"Flow",         "FloAvgCnt",        "FloFltCnt",    "TSV_AvgCnt",    "Not used",
                         "TSI_AvgCnt",   "Dsp ComCheck",     "FloVelEng",    "FloVel_mhr",    "Ma_420_ch1",
                         "Ma_420_ch2",   "Feq_value",        "Gas_temp",     "Errlog",        "Not used",
                         "Csv",          "Manufacture",      "AccessLevel",  "Tot_low",       "Tot_Hi_Cnt",
                         "Total",        "ElapsedTime[Hrs]", "FlowUnitCode", "Soft.Version",  "AccessPswd",
                         "mflo_20ma",    "mflo_4ma",         "temp_20ma",    "temp_4ma",      "zro_cutoff",
                         "max_freq[Hz]", "RTD9_res",         "pipe_id",      "cal_date",      "serial_nb",
                         "ref_press",    "press_unit",       "ref_temp",     "ref_temp_unit", "loop_id",
                         "filter",       "gas_max_temp",     "password",     "gas_dns1",      "max_flow",
                         "Flow_Sim",     "Temp_Sim",         "ADC_fact",     "Flo_4ma_cnt",   "Flo_20ma_cnt",
                         "Tmp_4ma_cnt",  "Tmp_20ma_cnt",     "dsp1l1",       "dsp1l2",        "dsp2l1",
                         "dsp2l2",       "AltDsp",           "control",      "Csv_Sim",       "Model"};
    // Registers 60 to 99 alternate: even numbers are "volt k" and odd numbers "flow k", so 60 is
    // "volt 1" and 99 is "flow 20".
    for (int k = 1; k <= 20; ++k) names << QString("volt %1").arg(k) << QString("flow %1").arg(k);
    // Registers 100 to 137 follow (100 is "sim_stat", 117 is "Tsi_volt"), then the END row at 138,
    // for 139 names in all.
    names << "sim_stat"
          << "gas_temp_K"
          << "HiFloLmt"
          << "LoFloLmt"
          << "HiTempLmt"
          << "LoTempLmt"
          << "Status"
          << "input_sel"
          << "output_sel"
          << "RtdHiRes"
          << "RtdLoRes"
          << "RtdHiTemp_F"
          << "RtdLoTemp_F"
          << "Rx"
          << "Pulse/Unit"
          << "Unit/Pulse"
          << "Density#2"
          << "Tsi_volt"
          << "Tsi_cur"
          << "Tsv_volt"
          << "Tsi_res"
          << "Baud code"
          << "Parity code"
          << "Data bit code"
          << "Stop bit code"
          << "Bus type"
          << "Tsi_ratio"
          << "RTD9_max_res"
          << "RTD_ratio"
          << "ADC24_cnt"
          << "Tot2 low"
          << "Tot2 cnt"
          << "Tot3 low"
          << "Tot3 cnt"
          << "CRC"
          << "PwrC(1crv)"
          << "TotE (1crv)"
          << "K Factor %"
          << "END";
    return names;
}

// Each register appears in at most one set. Registers 128 and 129 have an empty format, and any
// register not listed gets "%f".
QString expectedValueFormat(int reg) {
    static const std::map<QString, std::set<int>> byFormat = {
        {"%u", {6, 48, 49, 50, 51, 134, 135, 136}},
        {"%s", {13, 16, 23, 33, 34, 39, 42, 47, 59}},
        {"%c", {14, 17, 22, 32, 36, 38, 52, 53, 54, 55, 56, 57, 100, 107, 108, 121, 122, 123, 124, 125, 130}},
        {"%l", {19, 131, 133}},
        {"%d", {106}},
        {"", {128, 129}},
    };
    for (const auto& [format, regs] : byFormat) {
        if (regs.count(reg)) return format;
    }
    return "%f";
}

struct UnitCells {
    int kind;
    const char* text;
    const char* pattern;
};

// Registers 60 to 99 carry their own text, matching the name pattern: even ones "volt", odd ones
// "M/Hr". Listed rows take their own cells, and every other register has no unit.
UnitCells expectedUnitCells(int reg) {
    static const std::map<int, UnitCells> rows = {
        {0, {UnitFlow, "", "0.##"}},         {8, {UnitOwnText, "m/hr", ""}},
        {12, {UnitTemperature, "", ""}},     {18, {UnitNone, "", "0.########"}},
        {20, {UnitTotal, "", "0.########"}}, {35, {UnitPressure, "", ""}},
        {37, {UnitTemperature, "", ""}},     {41, {UnitOwnText, "Kelvin", ""}},
        {44, {UnitFlow, "", "0.##"}},        {109, {UnitOwnText, "ohm", ""}},
        {110, {UnitOwnText, "ohm", ""}},     {113, {UnitOwnText, "ohm", ""}},
        {111, {UnitOwnText, "Deg F", ""}},   {112, {UnitOwnText, "Deg F", ""}},
    };
    if (reg >= 60 && reg <= 99) return {UnitOwnText, reg % 2 == 0 ? "volt" : "M/Hr", ""};
    const auto row = rows.find(reg);
    return row == rows.end() ? UnitCells{UnitNone, "", ""} : row->second;
}

// Slots past 138 must be wholly blank with register number 0. The END row is checked only for its
// name, empty format and no unit kind. Every other slot's register number must equal its index.
TEST_F(StartupTablesTest, EveryRegisterRowIsAsTheMeterNamesIt) {
    Globals::InitTables();
    const QStringList names = expectedRegisterNames();
    ASSERT_EQ(names.size(), 139);
    for (int reg = 0; reg < RegisterTableSlots; ++reg) {
        SCOPED_TRACE(reg);
        const RegisterInfo& row = t.RegisterTable[reg];
        if (reg > 138) {
            EXPECT_EQ(row.RegisterName, "");
            EXPECT_EQ(row.ValueFormat, "");
            EXPECT_EQ(row.UnitKind, UnitNone);
            EXPECT_EQ(row.UnitText, "");
            EXPECT_EQ(row.DisplayFormat, "");
            EXPECT_EQ(row.RegisterNumber, 0);
            continue;
        }
        EXPECT_EQ(row.RegisterName, names[reg]);
        if (reg == 138) {
            EXPECT_EQ(row.ValueFormat, "");
            EXPECT_EQ(row.UnitKind, UnitNone);
            continue;
        }
        EXPECT_EQ(row.ValueFormat, expectedValueFormat(reg));
        const UnitCells cells = expectedUnitCells(reg);
        EXPECT_EQ(row.UnitKind, cells.kind);
        EXPECT_EQ(row.UnitText, cells.text);
        EXPECT_EQ(row.DisplayFormat, cells.pattern);
        EXPECT_EQ(row.RegisterNumber, reg);
    }
}

// The 21 items sit in grid rows 2 to 22 of column 1, all shown, and their cells need not match the
// register rows. Item 7 uses "M/Hr" where register 8 has "m/hr", and item 15 pairs " Kelvin" with
// no unit kind. Slot 21 holds only the name END and is not shown, and later slots are blank.
TEST_F(StartupTablesTest, EveryDisplayItemIsAsListed) {
    struct Item {
        const char* name;
        int reg;
        int kind;
        const char* unit;
        const char* pattern;
    };
    const Item items[] = {
        {"Flow", 0, UnitFlow, "", "0.###"},
        {"CSVAvgCnt", 1, UnitNone, "", "0.#"},
        {"CSVFltCnt", 2, UnitNone, "", "0.#"},
        {"TSV_avr_cnt", 3, UnitNone, "", "0.#"},
        {"RTD 9 Ohm", 4, UnitNone, "", "0.#"},
        {"TSI_avr_cnt", 5, UnitNone, "", "0.#"},
        {"FloVelEng", 7, UnitVelocity, "", "0.#"},
        {"FloVel_mhr", 8, UnitOwnText, "M/Hr", "0.#########"},
        {"Total", 20, UnitTotal, "", "0.###"},
        {"Csv12", 15, UnitOwnText, "Volt", "0.####"},
        {"Gas Temp", 12, UnitTemperature, "", "0.0"},
        {"Ma_420_CH1", 9, UnitNone, "", ""},
        {"Ma_420_CH2", 10, UnitNone, "", ""},
        {"Feq_value", 11, UnitNone, "", ""},
        {"Elapsed Time", 21, UnitOwnText, "Hr", "0.#"},
        {"Gas Temp(K)", 101, UnitNone, " Kelvin", "0.#"},
        {"Tsi_volt", 117, UnitOwnText, "Volt", "0.####"},
        {"Tsi_cur", 118, UnitOwnText, "Amp", ""},
        {"Tsv_volt", 119, UnitOwnText, "volt", "0.####"},
        {"Tsi_res", 120, UnitOwnText, "Ohm", "0.###"},
        {"RTD9_res", 31, UnitOwnText, "Ohm", "0.###"},
    };
    Globals::InitTables();
    for (int i = 0; i < DisplayItemSlots; ++i) {
        SCOPED_TRACE(i);
        const DisplayItem& row = t.DisplayItems[i];
        if (i < int(std::size(items))) {
            const Item& e = items[i];
            EXPECT_EQ(row.ItemName, e.name);
            EXPECT_TRUE(row.Shown);
            EXPECT_EQ(row.GridRow, i + 2);
            EXPECT_EQ(row.GridCol, 1);
            EXPECT_EQ(row.RegisterNumber, e.reg);
            EXPECT_EQ(row.UnitKind, e.kind);
            EXPECT_EQ(row.UnitText, e.unit);
            EXPECT_EQ(row.DisplayFormat, e.pattern);
            continue;
        }
        EXPECT_EQ(row.ItemName, i == 21 ? "END" : "");
        EXPECT_FALSE(row.Shown);
        EXPECT_EQ(row.GridRow, 0);
        EXPECT_EQ(row.GridCol, 0);
        EXPECT_EQ(row.RegisterNumber, 0);
        EXPECT_EQ(row.UnitKind, UnitNone);
        EXPECT_EQ(row.UnitText, "");
        EXPECT_EQ(row.DisplayFormat, "");
    }
}

struct UnitRow {
    const char* flow;
    const char* total;
    const char* velocity;
    const char* size;
};

// One row per list index, 0 to 24. Size units are "In" alongside imperial flow units and "mm"
// alongside metric ones.
const UnitRow ExpectedUnits[] = {
    {"SCFM", "SCF", "SFT/Min", "In"},    {"SCFH", "SCF", "SFT/Hr", "In"},
    {"NM3/Hr", "NM3", "NM/Hr", "mm"},    {"NM3/Min", "NM3", "M/Min", "mm"},
    {"KG/Hr", "KG", "NM/Hr", "mm"},      {"KG/Min", "KG", "NM/Min", "mm"},
    {"KG/Sec", "KG", "NM/Sec", "mm"},    {"LB/Hr", "LB", "SFT/Hr", "In"},
    {"LB/Min", "LB", "SFT/Min", "In"},   {"LB/Sec", "LB", "SFT/Sec", "In"},
    {"NLPH", "NLP", "NM/Hr", "mm"},      {"NLPM", "NLP", "NM/Min", "mm"},
    {"MMSCFD", "MMSCF", "MMSFPD", "In"}, {"LBS/D", "LB", "SFT/D", "In"},
    {"SLPM", "SL", "NM/Min", "mm"},      {"NLPS", "NL", "NM/Sec", "mm"},
    {"MSCFD", "MSCF", "MSFPD", "In"},    {"SM3/Hr", "SM3", "NM/Hr", "mm"},
    {"MT/Hr", "MT", "MT/Hr", "mm"},      {"NM3/D", "NM3", "NM/D", "mm"},
    {"MMSCFM", "MMSCF", "MMSFPM", "In"}, {"SCFD", "SCF", "SFPD", "In"},
    {"MCFD", "MCF", "MFPD", "In"},       {"SM3/M", "SM3", "SMPM", "mm"},
    {"SM3/D", "SM3", "SMPD", "mm"},
};

// Running WriteBrowserUnitSlots before InitTables shows that InitTables overwrites slots 0 to 24
// without clearing the browser's slot 25. The temperature and pressure lists are replaced whole.
TEST_F(StartupTablesTest, UnitListsHoldTheirNamesOverWhatTheBrowserWrote) {
    // Whatever stood in slots 0-24 before gives way; slot 25 keeps the browser's names.
    for (FlowUnitList* list : {&t.FlowUnitNames, &t.TotalUnitNames, &t.VelocityUnitNames, &t.SizeUnitNames}) {
        list->fill("stale");
    }
    t.TempUnitNames.fill("stale");
    t.PressureUnitNames.fill("stale");
    Globals::WriteBrowserUnitSlots();
    Globals::InitTables();

    ASSERT_EQ(std::size(ExpectedUnits), std::size_t(FlowUnitCount));
    for (int i = 0; i < FlowUnitCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.FlowUnitNames[i], ExpectedUnits[i].flow);
        EXPECT_EQ(t.TotalUnitNames[i], ExpectedUnits[i].total);
        EXPECT_EQ(t.VelocityUnitNames[i], ExpectedUnits[i].velocity);
        EXPECT_EQ(t.SizeUnitNames[i], ExpectedUnits[i].size);
    }
    EXPECT_EQ(t.FlowUnitNames[25], "MCFD");
    EXPECT_EQ(t.TotalUnitNames[25], "MCF");
    EXPECT_EQ(t.VelocityUnitNames[25], "FT/D");
    EXPECT_EQ(t.SizeUnitNames[25], "Ft^2");
    for (int i : {26, 27}) EXPECT_EQ(t.FlowUnitNames[i], "stale");  // InitTables leaves them alone
    EXPECT_EQ(t.TempUnitNames, (std::array<QString, 2>{"Deg F", "Deg C"}));
    EXPECT_EQ(t.PressureUnitNames, (std::array<QString, 3>{"mmHG", "Psia", "Bara"}));
}

// Only slot 25 of each of the four lists changes. The temperature list, register table and display
// items keep their stale text, and the default log registers stay empty until InitTables fills
// them.
TEST_F(StartupTablesTest, TheBrowserWritesSlot25OfTheFlowUnitListsAndNothingElse) {
    FlowUnitList* lists[] = {&t.FlowUnitNames, &t.TotalUnitNames, &t.VelocityUnitNames, &t.SizeUnitNames};
    const char* slot25[] = {"MCFD", "MCF", "FT/D", "Ft^2"};
    for (FlowUnitList* list : lists) list->fill("stale");
    t.TempUnitNames.fill("stale");
    t.RegisterTable[0].RegisterName = "stale";
    t.DisplayItems[0].ItemName = "stale";
    Globals::WriteBrowserUnitSlots();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < FlowUnitSlots; ++i)
            EXPECT_EQ((*lists[k])[i], i == 25 ? slot25[k] : "stale") << "list " << k << " slot " << i;
    EXPECT_EQ(t.TempUnitNames[0], "stale");
    EXPECT_EQ(t.RegisterTable[0].RegisterName, "stale");
    EXPECT_EQ(t.DisplayItems[0].ItemName, "stale");
    EXPECT_TRUE(t.DefaultLogRegisters.empty());
}

// Seven register numbers in this exact order, with each name resolved through the register table.
TEST_F(StartupTablesTest, LoggerOffersItsSevenRegistersInOrder) {
    Globals::InitTables();
    EXPECT_EQ(t.DefaultLogRegisters, (std::vector<std::int16_t>{15, 0, 8, 12, 20, 21, 117}));
    QStringList names;
    for (std::int16_t reg : t.DefaultLogRegisters) names << t.RegisterTable[reg].RegisterName;
    EXPECT_EQ(names, (QStringList{"Csv", "Flow", "FloVel_mhr", "Gas_temp", "Total", "ElapsedTime[Hrs]",
                                  "Tsi_volt"}));
}

}  // namespace
