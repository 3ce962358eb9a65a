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

// Stores "dd/mm/yy hh:mm:ss " + " " + text in the next slot of the ring. The
// value of a request or reply for register 24 or 42 (passwords) is masked
// (when the line is read: the slot keeps the text and the passwords known now).
void AddCommTrace(const QString& text);
// The same for a line of a known kind (TraceRequest, ...) and what was sent
// or received, without building the joined text first.
void AddCommTrace(const QString& kind, const QString& frames);

// Asks for a file name and writes the ring to it, oldest slot first. A file
// that cannot be written is reported in a message.
void SaveCommTrace();

// Learns the password that a request for register 24 or 42 carries, so that
// it is masked in whatever comes back, also where a reply is cut or run
// together with another. Other requests are ignored.
void NoteSentRequest(const QString& request);

// What was sent or received, with every password masked: the value field of
// each frame for register 24 or 42, and a password sent earlier wherever it
// stands in a frame cut at its start. Every other character stays as it was.
QString MaskSecrets(const QString& frames);
// The same with the password frames known at some earlier time.
QString MaskSecrets(const QString& frames, const QStringList& secretFrames);

// The clock of the stamps (tests set one; nullptr: the system clock).
void setTraceClock(std::function<QDateTime()> clock);

}  // namespace Timer_wait
