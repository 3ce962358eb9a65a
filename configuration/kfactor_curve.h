#pragma once

#include <QString>
#include <optional>

// The meter's K-factor curve: 20 points, each a velocity and a correction in
// percent, held in a block of 40 registers. The meter stores velocities; the
// dialog shows and takes flows in the meter's flow unit, converted with the
// pipe area, a factor per unit and, for volume units, register 41.
namespace KFactorCurve {

inline constexpr int PointCount = 20;
inline constexpr int NewBaseRegister = 436;
inline constexpr int OldBaseRegister = 416;
inline constexpr double FirstNewVersion = 3.5;

enum class Kind { Volume, Mass };
enum class PipeUnit { Inches, Millimetres };

struct FlowUnit {
    const char* name;
    double factor;  // applied to the base flow (cubic metres or kilograms per hour)
    Kind kind;
    PipeUnit pipe;  // the unit register 32 holds the pipe diameter in
};

// The unit of the meter's flow unit code; nothing for a code outside the table.
const FlowUnit* flowUnit(int code);

// The first register of the curve: 436 when characters 7 to 9 of the meter's
// version text spell 3.5 or more, 416 otherwise.
int baseRegister(const QString& versionText);

// The register of a point's velocity (column 0) or correction (column 1);
// points count from 1.
inline int pointRegister(int base, int point, int column) { return base + 2 * (point - 1) + column; }

// What the conversions need, as the last reading of the meter left it.
struct Conversion {
    int unitCode = 0;
    double divisor = 0;  // register 41, for volume units
    double area = 0;     // square metres
};

// The pipe's cross-section in square metres from the diameter as register 32
// holds it for the unit code.
double pipeArea(double diameter, int unitCode);

// The flow of a velocity; nothing when it cannot be computed (unknown unit,
// register 41 at 0 for a volume unit, a result that is not a finite number).
std::optional<double> flowOf(const Conversion& conversion, double velocity);

// The velocity of a flow, or why it cannot be computed (the inverse of flowOf).
struct Velocity {
    std::optional<double> value;
    QString refusal;
};
Velocity velocityOf(const Conversion& conversion, double flow);

// The header of the flow column: "  Flow [SCFM]".
QString flowHeader(int unitCode);

// The flow cell of a point from the reply to its velocity read.
QString flowCell(int point, const QString& reply, const Conversion& conversion);

// The correction cell of a point from the reply to its correction read.
// `nanValue` is set when the meter reports the correction as NaN: the cell
// then keeps what it shows and the person is told.
QString correctionCell(int point, const QString& reply, bool& nanValue);

// The message for a correction the meter reports as NaN.
QString nanMessage(int point);

// The velocity as the meter takes it: pattern "0.###" with "." as the decimal point.
QString velocityText(double velocity);

}  // namespace KFactorCurve
