#pragma once

#include <QString>
#include <optional>

// A date or time field that a person types into an input box.
namespace TypedTimeField {

// The whole number (halves to the even neighbour) that `answer` spells, with
// "." or the regional decimal separator; nothing when the answer is no number,
// one too large for a number, or the whole number lies outside `lowest` to
// `highest`.
std::optional<int> value(const QString& answer, int lowest, int highest);

// "<field> can only be from <lowest> to <highest>", both with two digits.
QString rangeMessage(const QString& field, int lowest, int highest);

}  // namespace TypedTimeField
