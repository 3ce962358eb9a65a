#pragma once

#include <QString>
#include <optional>

// Writes that carry what a person typed. A request is one line of at most 30
// characters of plain ASCII, so a typed text with a line break or another
// control character could reach the meter as a second command, and a long one
// would not be sent at all: both are refused here with a message instead.
namespace TypedRequests {

// Why `requestStart` followed by `value` cannot be sent, or "" when it can.
QString refusal(const QString& requestStart, const QString& value);

// Whether `requestStart` followed by `value` can be sent; when it cannot, the
// person is told why in a message box.
bool fits(const QString& requestStart, const QString& value);

// Sends `requestStart` + `value` and a carriage return through the checked
// exchange with its two pauses. A request that cannot be sent is reported to
// the person in a message box and not sent; the result is then false. A reply
// that did not come leaves `reply` empty.
bool write(const QString& requestStart, const QString& value, QString& reply);

// Why a number a person typed cannot be sent, or "" when it can: a control
// character anywhere in it, a text that does not begin with a number, or a
// number too large for a number.
QString numberRefusal(const QString& answer);

// The leading-number value of a number a person typed, with "." or the
// regional decimal separator; nothing, after a message box that says why,
// when numberRefusal refuses it.
std::optional<double> typedNumber(const QString& answer);

}  // namespace TypedRequests
