#pragma once

#include <QString>

// The tests a request and a reply must pass, as pure functions over texts.
namespace FrameChecks {

inline constexpr int MaxFrameLength = 30;
inline constexpr int HighestRegister = 700;

// The register number of a frame as the exchange reads it: the leading-number
// value of the characters from the third up to `fieldEnd` (exclusive, 0-based),
// rounded half to even.
double RegisterField(const QString& frame, qsizetype fieldEnd);

// A request the checked exchange may write: letter, blank at position 2, a
// register field ending by position 6, register at most 700, at most 30
// characters, and no control character but the one closing carriage return.
// Gives the register number through `registerNumber`.
bool IsRequestShapeValid(const QString& request, int& registerNumber);

// No control character except a carriage return at the very end, so that a
// text can never reach the meter as more than one request.
bool IsSingleRequestText(const QString& request);

// The reply (already cut before its carriage return) echoes the request's
// letter and register number and carries a value field.
bool IsEchoOf(const QString& reply, QChar requestLetter, int registerNumber);

// The frame begins as the meter's answers do: an upper-case letter, a blank,
// then a register number (a digit, or "-"). The rest of an answer whose start
// was dropped does not, unless the cut fell just before such characters.
bool BeginsLikeReply(const QString& frame);

// The frame is complete: a carriage return after at least one character,
// followed by the two checksum digits unless the checksum is off.
bool IsReplyComplete(const QString& received, bool checksumDisabled);

}  // namespace FrameChecks
