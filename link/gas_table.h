#pragma once

#include <QString>
#include <array>

// The gas table: names, the meter's gas codes (register 28), the registers of
// the mix percentages and the mix that edits each gas. The configuration
// window, the reports and the certificate look gases up here.
namespace KD7M {

struct GasTableEntry {
    QString PercentRegister;  // decimal digits; "0" for the mixes themselves
    QString GasName;
    QString GasCode;  // decimal digits without leading zeros
    QString MixGroup;
};

inline constexpr int GasTableRowCount = 22;

// The mix groups of GasTableEntry::MixGroup.
inline const QString MixGroupNaturalGas = QStringLiteral("Natural Gas(Mix)");
inline const QString MixGroupDigester = QStringLiteral("Digester Mix");
inline const QString MixGroupOilAndGas = QStringLiteral("O&G Mix");
inline const QString MixGroupAll = QStringLiteral("ALL");
inline const QString MixGroupMix = QStringLiteral("MIX");

// Rows 1 to 22; index 0 stays empty so that a row's number is its index.
using GasTableRows = std::array<GasTableEntry, GasTableRowCount + 1>;

// Fills the table anew.
void InitGasTable();
const GasTableRows& GasTable();
// Empties the table, as at the start of a run.
void resetGasTable();

// The name of the row whose code is `code` exactly; "UNKOWN GAS" when none is.
QString GasNameFromCode(const QString& code);
// The code of the row whose name is `name` exactly; "0" when none is.
QString GasCodeFromName(const QString& name);

}  // namespace KD7M
