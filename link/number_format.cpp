/*
 * Turns doubles into text and reads typed numbers back. Each value is first cut to 15 significant
 * digits by to_chars (Significant) and spread into integer and fraction digit strings (Decimal).
 * Those strings are then either rounded and padded to a parsed pattern, or laid out by
 * generalDigits in the fixed or E form. The regional decimal separator comes from the default
 * QLocale at each call. Reading goes the other way: withPlainPoint turns that separator into "."
 * before NumberText reads the value. FormatForMagnitude and FormatAdaptive pick a pattern by the
 * size of the value.
 */
#include "link/number_format.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "link/number_text.h"

namespace NumberFormat {
namespace {

constexpr int SignificantDigits = 15;
// The general form switches to "E" notation from 1E+15 up and below 0.0001.
constexpr int FixedExponentMin = -4;
constexpr int FixedExponentMax = 14;

// A finite value as decimal digits: intPart "." fracPart, both without a sign.
struct Decimal {
    bool negative = false;
    std::string intPart;   // may be empty for values below 1
    std::string fracPart;  // may have trailing zeros
};

// The value's 15 significant digits and its decimal exponent: d.ddd * 10^exponent.
struct Significant {
    std::string digits = "0";
    int exponent = 0;
};

// Example: 1234.5 prints as "1.23450000000000e+03", giving digits "123450000000000" and exponent
// 3; the digits keep trailing zeros until a caller trims them.
Significant significantOf(double magnitude) {
    Significant s;
    if (magnitude == 0.0) return s;
    // "d.dddddddddddddde+xx": the digits around the point, then the exponent.
    char buf[64];
    const char* end =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, SignificantDigits - 1)
            .ptr;
    const char* begin = buf;
    const char* e = std::find(begin, end, 'e');
    s.digits.assign(begin, 1);
    if (e - begin > 2) s.digits.append(begin + 2, e);
    const char* exponent = e + 1;
    // from_chars takes a "-" but not a "+", so only the plus sign is stepped over; "e-05" gives
    // -5.
    if (exponent < end && *exponent == '+') ++exponent;
    std::from_chars(exponent, end, s.exponent);
    return s;
}

// The digits of a value whose significant digits and exponent are known.
Decimal decimalOf(const Significant& s, bool negative) {
    Decimal d;
    d.negative = negative;
    // Zeros are appended so the integer part always has exponent+1 digits: digits "125" with
    // exponent 4 give "12500". Below 1 the integer part stays empty and the fraction gets
    // -exponent-1 leading zeros: "125" with exponent -2 gives fraction "0125".
    if (s.exponent >= 0) {
        std::string digits = s.digits;
        if (int(digits.size()) < s.exponent + 1) digits.append(s.exponent + 1 - digits.size(), '0');
        d.intPart = digits.substr(0, s.exponent + 1);
        d.fracPart = digits.substr(s.exponent + 1);
    } else {
        d.fracPart = std::string(-s.exponent - 1, '0') + s.digits;
    }
    return d;
}

// signbit counts -0.0 as negative; format drops that sign again once every digit is zero.
Decimal decimalOf(double value) { return decimalOf(significantOf(std::fabs(value)), std::signbit(value)); }

// Keeps `decimals` fraction digits, halves away from zero.
void roundAt(Decimal& d, int decimals) {
    if (int(d.fracPart.size()) <= decimals) return;
    // Only the first dropped digit decides, so halves go away from zero. Example: 0.125 to 2
    // decimals keeps "12", rounds it up to "13" and gives integer "" and fraction "13".
    const bool up = d.fracPart[decimals] >= '5';
    d.fracPart.resize(decimals);
    if (!up) return;
    std::string all = d.intPart + d.fracPart;
    int i = int(all.size()) - 1;
    // The carry runs through trailing nines and may run through the integer part: 9.99 to 1
    // decimal becomes "100", split into "10" and "0".
    for (; i >= 0 && all[i] == '9'; --i) all[i] = '0';
    if (i >= 0) {
        ++all[i];
    } else {
        all.insert(all.begin(), '1');
    }
    // The split always leaves exactly `decimals` fraction digits; a carry past the first digit
    // lengthens only the integer part.
    d.intPart = all.substr(0, all.size() - decimals);
    d.fracPart = all.substr(all.size() - decimals);
}

void trimLeadingZeros(std::string& s) {
    const auto first = s.find_first_not_of('0');
    // All zeros leave an empty string, which callers replace with "0" where one is needed.
    s.erase(0, first == std::string::npos ? s.size() : first);
}

// Stops at `keep` characters, so a pattern's minimum fraction digits or the one leading digit
// survive.
void trimTrailingZeros(std::string& s, std::size_t keep = 0) {
    while (s.size() > keep && s.back() == '0') s.pop_back();
}

bool allZero(const std::string& s) { return s.find_first_not_of('0') == std::string::npos; }

struct Pattern {
    QString prefix;
    int minInt = 0;
    bool point = false;
    int minFrac = 0;
    int maxFrac = 0;
    QString suffix;
};

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

Pattern parsePattern(QStringView text) {
    Pattern p;
    qsizetype i = 0;
    while (i < text.size() && !isPlaceholder(text[i]) && text[i] != u'.') p.prefix += text[i++];
    for (; i < text.size() && isPlaceholder(text[i]); ++i) {
        // A "#" in the integer part adds nothing: integer digits are never cut, only padded up to
        // minInt.
        if (text[i] == u'0') ++p.minInt;
    }
    if (i < text.size() && text[i] == u'.') {
        p.point = true;
        for (++i; i < text.size() && isPlaceholder(text[i]); ++i) {
            ++p.maxFrac;
            // minFrac is the place of the last "0", so in "0.#0" the "#" is padded too: minFrac
            // and maxFrac are both 2.
            if (text[i] == u'0') p.minFrac = p.maxFrac;
        }
    }
    p.suffix = text.mid(i).toString();
    return p;
}

QString decimalSeparator() { return QLocale().decimalPoint(); }

// The view borrows the string's bytes, so it has to be appended before that string changes or
// ends.
QLatin1String latin1(const std::string& digits, std::size_t from = 0) {
    return QLatin1String(digits.data() + from, qsizetype(digits.size() - from));
}

// `sign` and the general form's digits, with `point` as the decimal point and
// the integer part "0" below 1 unless `bareFraction`, built in one string.
QString generalDigits(double magnitude, QLatin1String sign, const QString& point, bool bareFraction) {
    Significant s = significantOf(magnitude);
    // One digit is kept, so 1E+15 gives digits "1" and the E form shows "1E+15" with no point.
    trimTrailingZeros(s.digits, 1);
    QString text;
    text.reserve(sign.size() + point.size() + qsizetype(s.digits.size()) + 24);
    text.append(sign);
    // Exponents from -4 to 14 are written out in full; 1.5E-05 and 1E+15 take the E form with at
    // least two exponent digits.
    if (s.exponent < FixedExponentMin || s.exponent > FixedExponentMax) {
        text.append(QLatin1Char(s.digits[0]));
        if (s.digits.size() > 1) text.append(point).append(latin1(s.digits, 1));
        const int e = std::abs(s.exponent);
        text.append(QLatin1String(s.exponent < 0 ? "E-" : "E+"));
        if (e < 10) text.append(u'0');
        return text.append(QString::number(e));
    }
    // The trimmed digits give the same decimal digits, less trailing zeros.
    Decimal d = decimalOf(s, false);
    trimLeadingZeros(d.intPart);
    trimTrailingZeros(d.fracPart);
    // Zero always gets "0", since its fraction is empty too; bareFraction only drops the "0"
    // before a non-empty fraction, as in "-.5".
    if (d.intPart.empty() && (!bareFraction || d.fracPart.empty())) d.intPart = "0";
    text.append(latin1(d.intPart));
    if (!d.fracPart.empty()) text.append(point).append(latin1(d.fracPart));
    return text;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

}  // namespace

QString format(double value, QStringView pattern) {
    if (!std::isfinite(value)) return QString::number(value);
    if (pattern.isEmpty()) return generalText(value);
    const Pattern p = parsePattern(pattern);
    Decimal d = decimalOf(value);
    // With no point in the pattern maxFrac is 0, so the value is rounded to a whole number.
    roundAt(d, p.maxFrac);
    trimTrailingZeros(d.fracPart, p.minFrac);
    if (int(d.fracPart.size()) < p.minFrac) d.fracPart.append(p.minFrac - d.fracPart.size(), '0');
    // The integer part becomes "" below 1 and is padded back to minInt: "0.##" shows 0.5 as "0.5",
    // "#.##" as ".5".
    trimLeadingZeros(d.intPart);
    if (int(d.intPart.size()) < p.minInt) d.intPart.insert(0, p.minInt - d.intPart.size(), '0');
    // Example: -0.001 with "0.##" rounds to integer "0" and an empty fraction, all zero, so no
    // minus sign is shown.
    const bool negative = d.negative && !(allZero(d.intPart) && allZero(d.fracPart));
    QString text = p.prefix + (negative ? "-" : "") + QString::fromStdString(d.intPart);
    // The point follows the pattern, not the digits, which is why "0.##" shows 2 as "2.".
    if (p.point) text += decimalSeparator() + QString::fromStdString(d.fracPart);
    return text + p.suffix;
}

QString generalText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    return generalDigits(std::fabs(value), QLatin1String(value < 0 ? "-" : ""), decimalSeparator(), false);
}

QString signedNumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // A request always carries ".", and a blank for the sign of any value that is not below 0,
    // -0.0 included.
    return generalDigits(std::fabs(value), QLatin1String(value < 0 ? "-" : " "), QStringLiteral("."), true);
}

QString shownSignedText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    return generalDigits(std::fabs(value), QLatin1String(value < 0 ? "-" : ""), decimalSeparator(), true);
}

bool isNumericText(QStringView text) {
    const QString separator = decimalSeparator();
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
    const qsizetype intStart = i;
    i = skipDigits(text, i);
    bool digits = i > intStart;
    // Either "." or the regional separator is taken, but only one point.
    if (i < end && (text[i] == u'.' || text.mid(i).startsWith(separator))) {
        i += text[i] == u'.' ? 1 : separator.size();
        const qsizetype fracStart = i;
        i = skipDigits(text, i);
        digits = digits || i > fracStart;
    }
    // At least one digit is needed on one side of the point, so "-" and "." fail before the
    // exponent test.
    if (!digits) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
        const qsizetype expStart = i;
        i = skipDigits(text, i);
        if (i == expStart) return false;
    }
    // Any character left before the trimmed end fails: "12 SCFM" is not numeric text.
    return i == end;
}

namespace {

// The text with its regional separator read as ".".
QString withPlainPoint(QStringView text) {
    QString plain = text.toString();
    const QString separator = decimalSeparator();
    if (separator == u".") return plain;
    const qsizetype at = plain.indexOf(separator);
    // Only the first separator is replaced, and only when the text holds no "." already; under a
    // comma locale "1.000,5" is left as it is.
    if (at >= 0 && plain.indexOf(u'.') < 0) plain.replace(at, separator.size(), u'.');
    return plain;
}

}  // namespace

double shownNumberValue(QStringView text) { return NumberText::leadingNumberValue(withPlainPoint(text)); }

QString typedNumberRefusal(QStringView text) {
    // The check reads the plain-point text, so "1,5" counts as a number under a comma locale.
    if (!NumberText::startsWithNumber(withPlainPoint(text)))
        return QStringLiteral("\"%1\" is not a number. Nothing was sent to the meter.").arg(text.trimmed());
    return tooLargeRefusal(text);
}

QString tooLargeRefusal(QStringView text) {
    if (!NumberText::leadingNumberTooLarge(withPlainPoint(text))) return {};
    return QStringLiteral("\"%1\" is out of range: the number is too large. Nothing was sent to the meter.")
        .arg(text.trimmed());
}

QString withMeterPoint(const QString& typed) {
    // Numeric text holds at most one separator, so the replace changes only the decimal point.
    if (decimalSeparator() == u"." || typed.contains(u'.') || !isNumericText(typed)) return typed;
    return QString(typed).replace(decimalSeparator(), QStringLiteral("."));
}

const char* patternAbove(double value, std::span<const MagnitudeStep> steps, const char* otherwise) {
    for (const MagnitudeStep& step : steps) {
        // Strictly above: the steps must run from the largest threshold down, or a smaller step
        // would catch the value first.
        if (value > step.above) return step.pattern;
    }
    return otherwise;
}

}  // namespace NumberFormat

namespace Timer_wait {

QString FormatForMagnitude(double value) {
    if (value >= 10000) return "0";
    if (value >= 1000) return "0.0";
    if (value >= 100) return "0.00";
    if (value >= 10) return "0.000";
    if (value >= 1) return "0.0000";
    if (value >= 0.1) return "0.00000";
    // Zero is tested after the other thresholds; negative values and values between 0 and 0.1 get
    // the empty pattern.
    if (value == 0) return "0";
    return {};
}

}  // namespace Timer_wait

namespace Globals {

QString FormatAdaptive(double value) {
    static constexpr NumberFormat::MagnitudeStep steps[] = {
        {10000, "0."},  {1000, "0.#"},     {100, "0.##"},       {10, "0.####"},
        {1, "0.#####"}, {0.1, "0.######"}, {0.01, "0.#######"}, {0.001, "0.########"},
    };
    // Example: 12.345678 takes "0.####" and rounds to "12.3457"; exactly 10000 is not above 10000,
    // so it takes "0.#". Zero and negative values exceed no step and fall to the last pattern,
    // which shows 0 as "0.".
    const char* pattern = NumberFormat::patternAbove(value, steps, "0.#########");
    return NumberFormat::format(value, QString::fromLatin1(pattern));
}

}  // namespace Globals
