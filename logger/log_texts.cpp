/*
 * Builds the texts the logger shows: a parameter's name with its unit, and one screen line holding
 * a sample's time and values.
 */
#include "logger/log_texts.h"

#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/startup_tables.h"

namespace LogRecorder {

QString displayName(int reg) {
    // A register outside the table gives an empty name instead of reading past the table.
    if (reg < 0 || reg >= RegisterTableSlots) return {};
    const RegisterInfo& info = Globals::tables().RegisterTable[std::size_t(reg)];
    const CurrentUnits& units = Timer_wait::units();
    QString unit;
    switch (info.UnitKind) {
        case UnitFlow:
            unit = units.CurrentFlowUnit;
            break;
        case UnitTotal:
            unit = units.CurrentTotalUnit;
            break;
        case UnitTemperature:
            unit = units.CurrentTempUnit;
            break;
        case UnitVelocity:
            unit = units.CurrentVelocityUnit;
            break;
        case UnitOwnText:
            unit = info.UnitText;
            break;
        // Unit kinds without a case leave the unit empty, so the name ends in " []".
        default:
            break;
    }
    return info.RegisterName + QStringLiteral(" [") + unit + QStringLiteral("]");
}

QString screenLine(const QDateTime& time, std::span<const std::optional<double>> values) {
    QString line = time.toString(QStringLiteral("M/d/yy hh:mm:ss")) + QStringLiteral("  ");
    for (const std::optional<double>& value : values)
        line += (value ? NumberFormat::format(*value, u"0.0") : QString()) + QStringLiteral("  ");
    return line + QStringLiteral("\r\n");
}

}  // namespace LogRecorder
