/*
 * Turns one event text from the meter's event log into a readable sentence. DecodeEventText strips
 * leading blanks, reads a register number before the first blank and a value after it, and rounds
 * the value half-to-even to get a code. It then finds the register's EventRow. sentence builds the
 * words according to the row's Shape: the formatted value, a choice between two texts, or a name
 * taken from the unit tables or the gas table. A register with no row gives empty text.
 */
#include "reports/event_decoder.h"

#include <array>
#include <cmath>

#include "link/gas_table.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/startup_tables.h"

namespace Reports {
namespace {

enum class Shape {
    Value,         // text, the value by its magnitude, then the second text
    Switch,        // the first text for code 1, the second for any other code
    FlowUnit,      // text and the flow unit's name for the code
    PressureUnit,  // text and the pressure unit's name
    TempUnit,      // text and the temperature unit's name
    Gas,           // text and the gas table's name of the code
};

// second defaults to empty, so rows with no text after the value give only three fields.
struct EventRow {
    int reg;
    Shape shape;
    const char* text;
    const char* second = "";
};

// The meter's event registers and how each one reads.
constexpr std::array<EventRow, 46> EventRows{{
    {22, Shape::FlowUnit, "Flow Unit set to "},
    {25, Shape::Value, "CH1 20 mA set to "},
    {26, Shape::Value, "CH1 4 mA set to "},
    {28, Shape::Gas, "Gas set to "},
    {29, Shape::Value, "Cutoff set to "},
    {30, Shape::Value, "Max freq set to "},
    {31, Shape::Switch, "CH1 data set to Temp", "CH1 dataset to Flow"},
    {32, Shape::Value, "Pipe ID set to "},
    {35, Shape::Value, "Ref pressure set to"},
    {36, Shape::PressureUnit, "Prs.unit set to "},
    {37, Shape::Value, "Ref temp set to "},
    {38, Shape::TempUnit, "Ref.temp set to"},
    {39, Shape::Value, "Com Add set to"},
    {44, Shape::Value, "Feq. Maxflo set to "},
    {71, Shape::Switch, "CH2 data set to Temp", "CH2 data set to Flow"},
    {74, Shape::Value, "CH2 20 mA set to "},
    {75, Shape::Value, "CH2 4 mA set to "},
    {102, Shape::Value, "Hi Flow Limit set to "},
    {103, Shape::Value, "Lo Flow Limit set to "},
    {104, Shape::Value, "Hi Temp Limit set to "},
    {105, Shape::Value, "Lo Temp Limit set to "},
    {107, Shape::Switch, "Inp select set to Tot Reset", "Inp select set to Not used"},
    {124, Shape::Switch, "Tot Reset set to Disabled", "Tot Reset set to Enabled"},
    {128, Shape::Value, "Pipe ID set to "},
    {133, Shape::Switch, "24 Hour Tot set to Enabled", "24 Hour Tot set to Disabled"},
    {231, Shape::Value, "Kfact set to "},
    {300, Shape::Value, "Output filter set to ", " sec"},
    {496, Shape::Value, "Pct CH4 set to ", "%"},
    {497, Shape::Value, "Pct CO2 set to ", "%"},
    {498, Shape::Value, "Pct N2 set to ", "%"},
    {499, Shape::Value, "Pct HE set to ", "%"},
    {500, Shape::Value, "Pct AR set to ", "%"},
    {501, Shape::Value, "Pct H2 set to ", "%"},
    {502, Shape::Value, "Pct Air set to ", "%"},
    {503, Shape::Value, "Pct Propane set to ", "%"},
    {504, Shape::Value, "Pct Butane set to ", "%"},
    {506, Shape::Value, "PCT O2 set to ", "%"},
    {507, Shape::Value, "Pct Ethane=", "%"},
    {508, Shape::Value, "Pct I-Butane=", "%"},
    {509, Shape::Value, "Pct Pentane=", "%"},
    {510, Shape::Value, "Pct Hexane=", "%"},
    {511, Shape::Value, "Pct Heptane=", "%"},
    {512, Shape::Value, "Pct Octane=", "%"},
    {513, Shape::Value, "Pct Nonanes+=", "%"},
    {514, Shape::Value, "Pct Ethylene=", "%"},
    {515, Shape::Value, "Pct Propylene=", "%"},
}};

constexpr double DigesterMixCode = 250;
constexpr double OilGasMixCode = 251;

// The register is compared as a double, so a reading such as 29.5 matches no row and the event
// decodes to empty text.
const EventRow* rowFor(double reg) {
    for (const EventRow& row : EventRows)
        if (row.reg == reg) return &row;
    return nullptr;
}

// A code names an entry of a list only when it is a whole number inside it; any
// other code is shown as the number the meter logged.
template <class List>
QString nameAt(const List& names, double code) {
    // The code arrives already rounded, so the cast picks the exact entry. For example, with three
    // names, code 2 gives names[2], while code 3 or -1 comes back as its number text.
    if (code >= 0 && code < double(names.size())) return names[std::size_t(code)];
    return NumberFormat::generalText(code);
}

// Valid flow-unit codes are 0 to 11 and 15 to 27; 12 to 14 and anything else are shown as the
// number itself.
bool isFlowUnitCode(double code) { return (code >= 0 && code <= 11) || (code >= 15 && code <= 27); }

QString flowUnitName(double code) {
    if (!isFlowUnitCode(code)) return NumberFormat::generalText(code);
    // A valid code is first mapped through UnitCodeToIndex, since the names table is not indexed
    // by the raw code.
    return Globals::tables().FlowUnitNames[std::size_t(Timer_wait::UnitCodeToIndex(int(code)))];
}

QString gasName(double code) {
    // The two mix codes get short names before the gas table is consulted.
    if (code == DigesterMixCode) return QStringLiteral("Mix");
    if (code == OilGasMixCode) return QStringLiteral("O&G");
    // The gas table is filled on first use, detected by an empty name in entry 1. The lookup then
    // goes by the code's general number text.
    if (KD7M::GasTable()[1].GasName.isEmpty()) KD7M::InitGasTable();
    return KD7M::GasNameFromCode(NumberFormat::generalText(code));
}

QString sentence(const EventRow& row, double value, double code) {
    const QString text = QString::fromLatin1(row.text);
    const QString second = QString::fromLatin1(row.second);
    const StartupTables& tables = Globals::tables();
    switch (row.shape) {
        case Shape::Value:
            // Value rows use the unrounded value: "300 2.5" gives "Output filter set to " plus the
            // adaptive text of 2.5, then " sec".
            return text + Globals::FormatAdaptive(value) + second;
        case Shape::Switch:
            // Only code 1 picks the first text: "31 1" gives "CH1 data set to Temp", while "31 0"
            // or "31 2" gives the second text.
            return code == 1 ? text : second;
        case Shape::FlowUnit:
            return text + flowUnitName(code);
        case Shape::PressureUnit:
            return text + nameAt(tables.PressureUnitNames, code);
        case Shape::TempUnit:
            return text + nameAt(tables.TempUnitNames, code);
        case Shape::Gas:
            return text + gasName(code);
    }
    return {};
}

}  // namespace

QString DecodeEventText(const QString& eventText) {
    QString text = eventText;
    while (text.startsWith(u' ')) text.remove(0, 1);
    // Text whose first two characters do not start with a nonzero number is returned unchanged;
    // this includes text that begins with "0".
    if (NumberText::leadingNumberValue(QStringView(text).left(2)) == 0) return text;
    const qsizetype blank = text.indexOf(u' ');
    // Without a blank there is no register: register 0, which no row holds.
    const double reg = blank < 0 ? 0 : NumberText::leadingNumberValue(QStringView(text).left(blank + 1));
    const double value = NumberText::leadingNumberValue(QStringView(text).mid(blank + 1));
    // Half-to-even rounding makes 2.5 give code 2 and 3.5 give code 4.
    const double code = NumberText::roundHalfEven(value);
    const EventRow* row = rowFor(reg);
    return row ? sentence(*row, value, code) : QString();
}

}  // namespace Reports
