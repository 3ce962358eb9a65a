#pragma once

#include <QString>
#include <QStringView>
#include <span>

// Numbers as a person sees them, with number patterns and the regional
// decimal separator (QLocale()), and the plain signed text the meter takes.
//
// A pattern is built from "0" (a digit always shown), "#" (a digit shown only
// when significant) and "." (the decimal point, shown also when no digit
// follows it): "0.##" shows 2 as "2." and 0 as "0."; "00" shows at least two
// digits. Any other character of a pattern stands as it is. The empty pattern
// gives the general form.
//
// Rounding: the value is first taken to 15 significant digits (as the general
// form shows it), then rounded at the pattern's last digit with halves away
// from zero (0.125 with "0.##" gives "0.13"). A value that rounds to zero shows
// no minus sign.
namespace NumberFormat {

QString format(double value, QStringView pattern);

// The general form: up to 15 significant digits, no trailing zeros, "E"
// notation from 1E+15 up and below 0.0001 ("1E+15", "1E-05").
QString generalText(double value);

// The plain text a request carries: "." whatever the regional settings, a
// blank in place of the sign when not negative, no "0" before the point below
// 1, up to 15 significant digits (" 2.5", "-.5", " 0").
QString signedNumberText(double value);

// The signed number text as a person sees it: the regional decimal separator
// and no blank in place of the sign ("2,5", "-,5", "0" under a comma locale).
QString shownSignedText(double value);

// A text that, apart from blanks around it, spells one number as a whole: a
// sign, digits with one decimal point ("." or the regional separator) and an
// exponent with digits.
bool isNumericText(QStringView text);

// The leading-number value of a text a person typed or the program showed:
// reads the regional decimal separator as well as ".". Every numeric text has
// one.
double shownNumberValue(QStringView text);

// Why a number a person typed cannot be sent to the meter, or "" when it can:
// a text whose leading characters spell no number ("abc", "nan", "-", ".") and
// one too large for a number ("1e999") would both otherwise go out as their
// leading-number value, 0. A text that begins with a number ("12 SCFM") can.
QString typedNumberRefusal(QStringView text);

// The second half of typedNumberRefusal alone: a number too large for a
// number, for boxes where a text with no number in it stands for 0.
QString tooLargeRefusal(QStringView text);

// A text that a person typed and that goes to the meter as it stands: a
// numeric text written with the regional decimal separator gets "." instead,
// as the meter reads numbers; any other text is left as typed.
QString withMeterPoint(const QString& typed);

// One step of a pattern chosen by magnitude: values above `above` take `pattern`.
struct MagnitudeStep {
    double above;
    const char* pattern;
};

// The pattern of the first step whose threshold the value exceeds (steps from
// the largest down), or `otherwise` when it exceeds none.
const char* patternAbove(double value, std::span<const MagnitudeStep> steps, const char* otherwise);

}  // namespace NumberFormat

namespace Timer_wait {

// The pattern for a value by its magnitude, thresholds inclusive; the empty
// pattern (general form) for negative values and values between 0 and 0.1.
QString FormatForMagnitude(double value);

}  // namespace Timer_wait

namespace Globals {

// The value formatted with a pattern chosen by its magnitude, thresholds
// exclusive: more decimals the smaller the value. Rounds as every pattern
// does, halves away from zero.
QString FormatAdaptive(double value);

}  // namespace Globals
