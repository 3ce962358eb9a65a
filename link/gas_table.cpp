/*
 * Keeps the gas table in one function-local static array. InitGasTable fills it from a fixed list
 * and resetGasTable empties it. The lookups scan rows 1 to 22 by exact text match.
 */
#include "link/gas_table.h"

namespace KD7M {
namespace {

struct GasRow {
    const char* percentRegister;
    const char* name;
    const char* code;
    const char* mixGroup;
};

// Row i of this list is row i + 1 of the table; register 505 belongs to no gas.
constexpr std::array<GasRow, GasTableRowCount> GasRows = {{
    {"496", "Methane", "0", "Natural Gas(Mix)"},  {"497", "Carbon Dioxide", "1", "Natural Gas(Mix)"},
    {"498", "Nitrogen", "2", "Natural Gas(Mix)"}, {"515", "Propylene", "20", "ALL"},
    {"503", "Propane", "6", "Natural Gas(Mix)"},  {"504", "Butane", "10", "ALL"},
    {"507", "Ethane", "13", "Natural Gas(Mix)"},  {"514", "Ethylene", "19", "ALL"},
    {"502", "Air", "3", "Digester Mix"},          {"500", "Argon", "5", "Digester Mix"},
    {"506", "Oxygen", "8", "Digester Mix"},       {"499", "Helium", "7", "Digester Mix"},
    {"501", "Hydrogen", "11", "Digester Mix"},    {"509", "Pentane", "14", "O&G Mix"},
    {"510", "Hexane", "15", "O&G Mix"},           {"511", "Heptane", "16", "O&G Mix"},
    {"512", "Octane", "17", "O&G Mix"},           {"513", "Nonane", "18", "O&G Mix"},
    {"508", "I-Butane", "12", "O&G Mix"},         {"0", "Natural Gas(Mix)", "4", "MIX"},
    {"0", "Digester Mix", "250", "MIX"},          {"0", "O&G Mix", "251", "MIX"},
}};

GasTableRows& table() {
    static GasTableRows rows;
    return rows;
}

}  // namespace

void InitGasTable() {
    GasTableRows& rows = table();
    // Clearing first leaves index 0 empty and drops whatever an earlier fill held.
    rows = {};
    for (int i = 0; i < GasTableRowCount; ++i) {
        const GasRow& r = GasRows[i];
        // Each row is shifted by one so that its number is its array index.
        rows[i + 1] = {r.percentRegister, r.name, r.code, r.mixGroup};
    }
}

const GasTableRows& GasTable() { return table(); }

void resetGasTable() { table() = {}; }

QString GasNameFromCode(const QString& code) {
    // The scan has no break, so the last matching row wins; the list's codes are all distinct, so
    // at most one row matches.
    QString name = QStringLiteral("UNKOWN GAS");
    for (int i = 1; i <= GasTableRowCount; ++i)
        if (table()[i].GasCode == code) name = table()[i].GasName;
    return name;
}

QString GasCodeFromName(const QString& name) {
    // Names in the list are distinct too; before InitGasTable a non-empty name finds no row and
    // gives "0".
    QString code = QStringLiteral("0");
    for (int i = 1; i <= GasTableRowCount; ++i)
        if (table()[i].GasName == name) code = table()[i].GasCode;
    return code;
}

}  // namespace KD7M
