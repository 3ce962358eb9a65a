/*
 * Builds the browser's two lists by copying the start-up tables and then patching them from the
 * constant tables here. The register list keeps the first 128 start-up rows, with six of them
 * given another name and unit. It then appends the 47 ExtraRegisters rows and ends with an END
 * row. The scan list is the start-up display items with three rows renamed and given a new display
 * format.
 */
#include "register_browser/browser_tables.h"

#include <iterator>

#include "link/startup_tables.h"

namespace RegisterBrowser {
namespace {

// Where the browser's rows 0 to 127 differ from the start-up register table.
struct RegisterCells {
    int row;
    const char* name;
    UnitSource unitKind;
    const char* unitText;
};

// Applied after the copy, so each entry replaces the name and unit fields of its row while the row
// keeps its start-up register number and formats.
constexpr RegisterCells RegisterDifferences[] = {
    {0, "Flow Eng", UnitFlow, ""},   {8, "FloVel_mhr", UnitNone, ""}, {12, "Gas_temp", UnitNone, ""},
    {20, "MassTotal", UnitNone, ""}, {123, "N/A", UnitNone, ""},      {124, "RST_Tot_dsbl", UnitNone, ""},
};

struct ExtraRegister {
    int registerNumber;
    const char* name;
    const char* valueFormat;
};

// Rows 128 to 174, in list order.
constexpr ExtraRegister ExtraRegisters[] = {
    {124, "Tot_rst Inhibit", "%c"}, {226, "pwr cycle", "%u"},
    {227, "err_tot", "%u"},         {233, "adc24_cnt", "%g"},
    {238, "Verimo timer", "%u"},    {240, "IR_dsbl", "%c"},
    {241, "USB cksm dsbl", "%c"},   {242, "Brdg Shtdn cnt", "%c"},
    {243, "CTC out Sel", "%c"},     {244, "RTD9 Volt", "%f"},
    {245, "RTD9 Ratio", "%f"},      {232, "Cal set", "%f"},
    {239, "Cal ver", "%f"},         {217, "CRC", "%u"},
    {226, "PwrC(1crv)", "%u"},      {231, "K Factor %", "%f"},
    {211, "Curve_Sel", "%c"},       {230, "RTD9 res", "%f"},
    {231, "Kfactor", "%f"},         {250, "Tot24_lastrec", "%f"},
    {251, "Tot24_cur_day", "%u"},   {252, "Tot24_cur_hr", "%u"},
    {253, "Tot24_rec1", "%l"},      {254, "Tot24_rec2", "%f"},
    {255, "Tot24_rec3", "%f"},      {256, "Tot24_rec4", "%f"},
    {257, "Tot24_rec5", "%f"},      {258, "Tot24_rec6", "%f"},
    {259, "Tot24_rec7", "%f"},      {260, "Tot24_rec7", "%f"},
    {261, "ZroMean", "%f"},         {262, "zroStdev", "%f"},
    {263, "zroTstTime", "%u"},      {264, "zroSdLmt", "%f"},
    {265, "zroPref", "%f"},         {266, "zroPdiff", "%f"},
    {267, "zroSpRate", "%f"},       {268, "ZroTimer", "%u"},
    {269, "zroRefSd", "%f"},        {270, "zroMaxDiff", "%f"},
    {271, "ZroRefPrs", "%f"},       {272, "ZroRefTmp", "%f"},
    {273, "ZroMxSmp", "%u"},        {274, "ZroBref", "%f"},
    {275, "ZroBflag", "%c"},        {276, "ZroBdiff", "%f"},
    {247, "Status2", "%u"},
};
// Ties this table to RegisterListCount: with 175 rows in all and 128 shared, exactly 47 extras
// must be listed, and adding or removing one fails the build until the count changes too.
static_assert(std::size(ExtraRegisters) == RegisterListCount - 128);

// Where the scan list differs from the start-up read-out items.
struct ScanCells {
    int row;
    const char* name;
    const char* displayFormat;
};

constexpr ScanCells ScanDifferences[] = {
    {0, "FlowEng", "0.###"}, {8, "Total", "0.##########"}, {10, "Gas Temp", "0.#"}};

constexpr int SharedRegisterRows = 128;

void buildRegisterList(RegisterTableRows& list) {
    RegisterTableRows startup;
    Globals::FillRegisterTable(startup);
    // Only the shared rows are copied; rows from 128 on are written below, whatever the start-up
    // table holds there.
    for (int i = 0; i < SharedRegisterRows; ++i) list[i] = startup[i];
    for (const RegisterCells& d : RegisterDifferences) {
        RegisterInfo& row = list[d.row];
        row.RegisterName = d.name;
        row.UnitKind = d.unitKind;
        row.UnitText = d.unitText;
    }
    // Extras follow in list order, so row 128 is register 124 and row 174 is register 247; each
    // row's register number comes from its entry, not from the row.
    int row = SharedRegisterRows;
    for (const ExtraRegister& extra : ExtraRegisters)
        list[row++] = {extra.name, extra.valueFormat, UnitNone, "", "", extra.registerNumber};
    // Reset first so no field of an earlier value survives; Form1's loops stop at this END row.
    list[row] = RegisterInfo();
    list[row].RegisterName = "END";
}

void buildScanItems(DisplayItemRows& items) {
    Globals::FillDisplayItems(items);
    for (const ScanCells& d : ScanDifferences) {
        items[d.row].ItemName = d.name;
        items[d.row].DisplayFormat = d.displayFormat;
    }
}

}  // namespace

BrowserTables BuildTables() {
    BrowserTables tables;
    buildScanItems(tables.ScanItems);
    buildRegisterList(tables.RegisterList);
    return tables;
}

}  // namespace RegisterBrowser
