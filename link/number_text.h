#pragma once

#include <QStringView>

// Numbers in the texts that pass between the program and the meter.
namespace NumberText {

// The number that the leading characters of a text spell: blanks skipped, an
// optional sign, digits with one "." and an optional exponent; 0 when they
// spell none. "." is the decimal point whatever the regional settings.
double leadingNumberValue(QStringView text);

// Rounds to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// The leading-number value rounded to a whole number, halves to even.
double wholeValue(QStringView text);

}  // namespace NumberText
