#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The communication trace: the last 9999 lines that passed between the PC and
// the meter, each stamped, kept in a ring for a service engineer to save.
namespace Timer_wait {

inline const QString TraceRequest = QStringLiteral("Request:  ");
inline const QString TraceResponse = QStringLiteral("Response: ");
inline const QString TraceBadResponse = QStringLiteral("Err Response Detected, rx=");

// Stores "dd/mm/yy hh:mm:ss " + " " + text in the next slot of the ring. The
// value of a request or reply for register 24 or 42 (passwords) is masked.
void AddCommTrace(const QString& text);

// Asks for a file name and writes the ring to it, oldest slot first.
void SaveCommTrace();

// The value field of a frame for register 24 or 42, replaced by asterisks;
// other frames come back unchanged.
QString MaskSecrets(const QString& frame);

// The clock of the stamps (tests set one; nullptr: the system clock).
void setTraceClock(std::function<QDateTime()> clock);

}  // namespace Timer_wait
