#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The communication trace: the last 9999 lines that passed between the PC and
// the meter, each stamped, kept in a ring for a service engineer to save.
namespace Timer_wait {

inline const QString TraceRequest = QStringLiteral("Request:  ");
inline const QString TraceResponse = QStringLiteral("Response: ");
inline const QString TraceBadResponse = QStringLiteral("Err Response Detected, rx=");

// Stores "dd/mm/yy hh:mm:ss " + " " + text in the next slot of the ring. Every
// password in it is masked (when the line is read: the slot keeps the text and
// what is known of the passwords now; see SecretMask::Masked).
void AddCommTrace(const QString& text);
// The same for a line of a known kind (TraceRequest, ...) and what was sent
// or received, without building the joined text first.
void AddCommTrace(const QString& kind, const QString& frames);

// Asks for a file name and writes the ring to it, oldest slot first. A file
// that cannot be written is reported in a message.
void SaveCommTrace();

// Learns what a request means for the passwords in the trace: the password
// that a write to register 24 or 42 carries, so that it is masked in whatever
// comes back, also where a reply is cut or run together with another; and
// that a reply for one of them is awaited, so that what may be its tail is
// masked until the answer to a later request shows that no part of it can
// follow (the last of the request's sendings answered or given up).
void NoteSentRequest(const QString& request);

// The clock of the stamps (tests set one; nullptr: the system clock).
void setTraceClock(std::function<QDateTime()> clock);

}  // namespace Timer_wait
