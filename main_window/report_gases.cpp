/*
 * Fills the report gas tables from a fixed list of gas names and percent registers, and sets each
 * mix's print order as indexes into that list.
 */
#include "main_window/report_gases.h"

namespace ReportGases {
namespace {

struct GasRow {
    const char* name;
    int percentRegister;
};

// "Butane" and "N-Butane" share register 504; no gas uses 505.
constexpr std::array<GasRow, ReportGasTables::GasCount> Gases{{
    {"Methane", 496},     {"CO2", 497},      {"Nitrogen", 498}, {"Helium", 499},   {"Argon", 500},
    {"Hydrogen", 501},    {"Air", 502},      {"Propane", 503},  {"Butane", 504},   {"Oxygen", 506},
    {"Ethane", 507},      {"I-Butane", 508}, {"N-Butane", 504}, {"Pentanes", 509}, {"Hexanes", 510},
    {"Heptanes", 511},    {"Octanes", 512},  {"Nonanes+", 513}, {"Ethylene", 514}, {"Propylene", 515},
    {"Natural Gas", 496},
}};

// Indexes into Gases: the digester mix prints Air (6), Argon (4) and Butane (8) first; index 20,
// Natural Gas, is in none of the three lists.
const std::vector<int> DigesterRows{6, 4, 8, 1, 0, 2, 9, 3, 5, 7, 10, 18, 19};
const std::vector<int> OilGasRows{0, 10, 7, 11, 12, 13, 14, 1, 2, 15, 16, 17, 18, 19};
const std::vector<int> NaturalGasRows{0, 10, 7, 1, 2};

}  // namespace

ReportGasTables& tables() {
    static ReportGasTables t;
    return t;
}

void rebuild() {
    ReportGasTables& t = tables();
    // Every entry is overwritten and the lists below are assigned rather than appended, so
    // repeated rebuilds leave the same tables.
    for (std::size_t i = 0; i < Gases.size(); ++i) {
        t.ReportGasList[i] = ReportGas{QString::fromLatin1(Gases[i].name), Gases[i].percentRegister};
    }
    t.DigesterMixRows = DigesterRows;
    t.OilGasMixRows = OilGasRows;
    t.NaturalGasMixRows = NaturalGasRows;
}

}  // namespace ReportGases
