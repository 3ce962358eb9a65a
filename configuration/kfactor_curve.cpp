/*
 * Converts the K-factor curve between the velocities the meter stores and the flows the dialog
 * shows, and turns the meter's replies into table cells. pipeArea, flowOf and velocityOf all work
 * from the unit that flowUnit finds by the meter's code and from the Conversion the caller fills.
 * flowOf goes from velocity to flow, and velocityOf goes back, giving a refusal text for each case
 * it cannot compute. flowCell and correctionCell parse replies, and velocityText spells a velocity
 * to send.
 */
#include "configuration/kfactor_curve.h"

#include <QLocale>
#include <array>
#include <cmath>

#include "link/number_format.h"
#include "link/number_text.h"
#include "link/text_fields.h"

namespace KFactorCurve {
namespace {

using enum Kind;
using enum PipeUnit;

// By the meter's flow unit code. The factors are the meter's own decimal values.
constexpr std::array<FlowUnit, 28> FlowUnits{{
    {"SCFM", 0.588577791, Volume, Inches},
    {"SCFH", 35.31466746, Volume, Inches},
    {"NM3/HR", 1, Volume, Millimetres},
    {"NM3/M", 0.016666666, Volume, Millimetres},
    {"KG/HR", 1, Mass, Millimetres},
    {"KG/M", 0.016666666, Mass, Millimetres},
    {"KG/S", 0.00027777777, Mass, Millimetres},
    {"LBS/HR", 2.204622622, Mass, Inches},
    {"LBS/M", 0.0367437, Mass, Inches},
    {"LBS/S", 0.00061239517, Mass, Inches},
    {"NLPH", 1000, Volume, Millimetres},
    {"NLPM", 16.66666666, Volume, Millimetres},
    {"----", 0, Volume, Millimetres},
    {"----", 0, Volume, Millimetres},
    {"----", 0, Volume, Millimetres},
    {"MMSCFD", 0.00084755203, Volume, Inches},
    {"LBS/D", 52.91094293, Mass, Inches},
    {"SLPM", 16.66666666, Volume, Millimetres},
    {"NLPS", 0.27777777, Volume, Millimetres},
    {"MSCFD", 0.84755202, Volume, Inches},
    {"SM3/HR", 1, Volume, Millimetres},
    {"MT/HR", 0.001, Mass, Millimetres},
    {"NM3/D", 24, Volume, Millimetres},
    {"MMSCFM", 0.00000058857779, Volume, Inches},
    {"SCFD", 847.55199, Volume, Inches},
    {"MCFD", 0.84755202, Volume, Inches},
    {"SM3/M", 0.016666666, Volume, Millimetres},
    {"SMPD", 24, Volume, Millimetres},
}};

constexpr double SecondsPerHour = 3600;
constexpr double MillimetresPerInch = 25.4;
constexpr double Pi = 3.14159;  // the meter's own value

const QString NoReply = QStringLiteral(" = -----");
const QString NoValue = QStringLiteral(" = ????");
const QString NotSent = QStringLiteral(" Nothing was sent to the meter.");

// Position (from 1) of the reply's second blank, 0 without one.
int secondBlank(const QString& reply) { return Timer_wait::InStrNth(u" ", 2, reply); }

// The meter spells a value it cannot compute "NaN", "Nan" or "nan".
bool holdsNan(const QString& reply) { return reply.contains(QLatin1String("nan"), Qt::CaseInsensitive); }

QString pointLabel(const char* word, int point) {
    return QLatin1String(word) + NumberFormat::signedNumberText(point);
}

}  // namespace

// The array position is the unit code, so codes below 0 or from 28 up give nullptr, which the
// functions below check. Codes 12 to 14 hold factor 0.
const FlowUnit* flowUnit(int code) {
    return code >= 0 && code < int(FlowUnits.size()) ? &FlowUnits[std::size_t(code)] : nullptr;
}

int baseRegister(const QString& versionText) {
    const double version = NumberText::leadingNumberValue(QStringView(versionText).mid(6, 3));
    return version >= FirstNewVersion ? NewBaseRegister : OldBaseRegister;
}

double pipeArea(double diameter, int unitCode) {
    const FlowUnit* unit = flowUnit(unitCode);
    // Inch units hold the diameter in inches, so it becomes millimetres first; an unknown code is
    // taken as millimetres. Example: 4 inches is 101.6 mm, or 0.1016 m, and 0.1016² × 3.14159 / 4
    // gives about 0.0081073 m².
    if (unit && unit->pipe == Inches) diameter *= MillimetresPerInch;
    const double metres = diameter * 0.001;
    return metres * metres * Pi / 4;
}

std::optional<double> flowOf(const Conversion& conversion, double velocity) {
    const FlowUnit* unit = flowUnit(conversion.unitCode);
    if (!unit) return std::nullopt;
    const double q = velocity * conversion.area;
    double flow = 0;
    // The flow per hour is velocity × area × 3600 × factor, and volume units also divide by
    // register 41. With 10 m/s, 0.0081073 m², register 41 at 1 and NM3/HR (factor 1), the flow is
    // about 291.9.
    if (unit->kind == Mass) {
        flow = q * SecondsPerHour * unit->factor;
    } else {
        if (conversion.divisor == 0) return std::nullopt;
        flow = q * SecondsPerHour / conversion.divisor * unit->factor;
    }
    if (!std::isfinite(flow)) return std::nullopt;
    return flow;
}

Velocity velocityOf(const Conversion& conversion, double flow) {
    const QString cannot = QStringLiteral(", so the flow cannot be converted to a velocity.") + NotSent;
    const FlowUnit* unit = flowUnit(conversion.unitCode);
    // The checks run in this order, and each refusal ends with the note that nothing was sent. A
    // factor of 0 or an area of 0 would otherwise divide by zero.
    if (!std::isfinite(flow))
        return {std::nullopt, QStringLiteral("The flow is not a finite number.") + NotSent};
    if (!unit)
        return {std::nullopt,
                QStringLiteral("The meter's flow unit code %1 is not known here").arg(conversion.unitCode) +
                    cannot};
    if (unit->factor == 0)
        return {std::nullopt, QStringLiteral("The flow unit %1 (code %2) has no conversion factor")
                                      .arg(QLatin1String(unit->name))
                                      .arg(conversion.unitCode) +
                                  cannot};
    if (conversion.area == 0)
        return {std::nullopt, QStringLiteral("The pipe size (register 32) reads 0") + cannot};
    if (unit->kind == Volume && conversion.divisor == 0)
        return {std::nullopt, QStringLiteral("Register 41 reads 0") + cannot};
    // This reverses flowOf: 291.86 NM3/HR with register 41 at 1 gives 291.86 / 3600 / 1 × 1 /
    // 0.0081073, about 10 m/s.
    const double velocity = unit->kind == Mass
                                ? flow / SecondsPerHour / unit->factor / conversion.area
                                : flow / SecondsPerHour / unit->factor * conversion.divisor / conversion.area;
    if (!std::isfinite(velocity))
        return {std::nullopt, QStringLiteral("The flow gives no finite velocity.") + NotSent};
    return {velocity, {}};
}

QString flowHeader(int unitCode) {
    const FlowUnit* unit = flowUnit(unitCode);
    const QString name =
        unit ? QString::fromLatin1(unit->name) : QStringLiteral("unit code %1").arg(unitCode);
    return QStringLiteral("  Flow [") + name + u']';
}

QString flowCell(int point, const QString& reply, const Conversion& conversion) {
    const QString label = pointLabel("Flow", point);
    // The value field of a reply for a three-digit register starts at character 6.
    if (holdsNan(reply)) return label + reply.mid(5);
    const int p = secondBlank(reply);
    if (p == 0) return label + NoReply;
    // The number is read from the second blank onwards. A reply without that blank shows the
    // no-reply mark, and a flow that cannot be computed shows the no-value mark.
    const auto flow = flowOf(conversion, NumberText::leadingNumberValue(QStringView(reply).mid(p - 1)));
    return label + (flow ? QStringLiteral(" = ") + Globals::FormatAdaptive(*flow) : NoValue);
}

QString correctionCell(int point, const QString& reply, bool& nanValue) {
    nanValue = holdsNan(reply);
    if (nanValue) return {};
    const QString label = pointLabel("Corr", point);
    if (secondBlank(reply) == 0) return label + NoReply;
    // Unlike the flow cell, the value is always read from character 6, and the second blank only
    // has to exist. The value is shown with up to four decimals.
    const double value = NumberText::leadingNumberValue(QStringView(reply).mid(5));
    if (!std::isfinite(value)) return label + NoValue;
    return label + QStringLiteral(" = ") + NumberFormat::format(value, u"0.####");
}

QString nanMessage(int point) {
    return QStringLiteral(" value is set to NaN for point:") + NumberFormat::signedNumberText(point);
}

QString velocityText(double velocity) {
    // The pattern writes the regional separator; the meter takes ".".
    return NumberFormat::format(velocity, u"0.###").replace(QLocale().decimalPoint(), QStringLiteral("."));
}

}  // namespace KFactorCurve
