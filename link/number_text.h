#pragma once

#include <QStringView>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// Numbers in the texts that pass between the program and the meter.
namespace NumberText {

// The number that the leading characters of a text spell: blanks skipped, an
// optional sign, digits with one "." and an optional exponent; 0 when they
// spell none. "." is the decimal point whatever the regional settings.
double leadingNumberValue(QStringView text);

// True when the leading characters (blanks skipped) spell a number, whose
// value leadingNumberValue gives: "12 SCFM", "-.5", "1e999" do, "abc", "-",
// "." and "nan" do not.
bool startsWithNumber(QStringView text);

// True when the leading characters spell a number too large for a double
// ("1e999", "-1e400"): its leading-number value is then 0. A magnitude too
// small for a double is 0 and not too large.
bool leadingNumberTooLarge(QStringView text);

// Rounds to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// The leading-number value rounded to a whole number, halves to even.
double wholeValue(QStringView text);

// The whole value as a T, or nothing when T cannot hold it: a value outside
// its type's range is a failed read, never a cast that wraps ("1e10" is no int).
template <std::integral T>
std::optional<T> wholeValueAs(QStringView text) {
    const double whole = wholeValue(text);
    // 2^digits is one past T's largest value and exact as a double.
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lowest = std::numeric_limits<T>::is_signed ? -limit : 0.0;
    if (!(whole >= lowest && whole < limit)) return std::nullopt;
    return static_cast<T>(whole);
}

}  // namespace NumberText
