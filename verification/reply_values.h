#pragma once

#include <QString>
#include <optional>

// Values of the verification's register replies. A reply echoes the letter and
// the register, so its value starts at the sixth character.
namespace VerificationReplies {

// The leading-number value from the sixth character on, when the reply is
// longer than six characters and its value starts with a number ("Nan" does
// not); nothing otherwise.
std::optional<double> ValueAfterEcho(const QString& reply);

// The same rounded to a whole number (halves to even); nothing when it lies
// outside the 32-bit range.
std::optional<int> WholeValueAfterEcho(const QString& reply);

}  // namespace VerificationReplies
