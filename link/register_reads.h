#pragma once

#include <QString>
#include <optional>

namespace Timer_wait {

// What a read that got no reply or no value gives; the charts skip it.
inline constexpr double NoValueNumber = -1000000000.0;

// The register's value: the leading-number value of the text after the
// reply's second blank, or NoValueNumber.
double ReadRegisterValue(int reg);

// The register's reply as display text: "%s" registers as the reply gives
// them (with the leading blank), others with the display item's pattern and
// unit. "no_resp/" without a reply, "????" without a value, "NaN" for a value
// the meter spells "Nan" (counted as a comm error).
QString ReadRegisterText(int reg, int item);

// ReadRegisterText's number, unit dropped, formatted by its magnitude (the
// patterns round halves away from zero); a failed read gives "0.00000".
QString ReadRegisterAutoFormat(int reg, int item);

// The checked exchange of `request` and the whole number (halves to even) that
// the reply spells from its sixth character on, the value field of "R nnn v".
// Nothing for a read without reply or a value an int cannot hold: both are a
// failed read. A reply without a number there gives 0.
std::optional<int> ReadWholeNumber(const QString& request);

// Asks whether to stop the NaN detection when the reply carries "NaN" and the
// detection is on; Yes switches it off for the rest of the run.
void AskNanQuestion(int reg, const QString& reply);

// The reply from its second blank on, the blank included; empty without one.
QString ValueFromSecondBlank(const QString& reply);

// The unit that follows a shown value: a blank and the current unit of the
// kind, or a blank and `ownText` for UnitOwnText; nothing for UnitNone.
QString UnitSuffix(int unitKind, const QString& ownText);

}  // namespace Timer_wait
