#pragma once

#include <QString>
#include <optional>

// A date or time field that a person types into an input box.
namespace TypedTimeField {

// The whole number (halves to the even neighbour) that `answer` begins with,
// with "." or the regional decimal separator; nothing, after a message box
// that says why, when no typed number could be sent (TypedRequests).
std::optional<double> value(const QString& answer);

// "<field> can only be from <lowest> to <highest>", both with two digits.
QString rangeMessage(const QString& field, int lowest, int highest);

}  // namespace TypedTimeField
