#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <array>

// The letter and register number of a request ("R 022" is R 22).
struct RequestKey {
    QChar letter;
    int registerNumber = -1;
};

// What the trace knows, when it adds a line, of the passwords that may stand
// in it. Kept with the line and never shown.
struct TraceSecrets {
    // The frames (before their carriage return) in which a password sent
    // this run can come back: as written and as the meter echoes it.
    QStringList sentFrames;
    // A reply for register 24 or 42 may still come, whole, cut at its start
    // or late, so whatever could be the tail of one is masked by position.
    bool replyAwaited = false;
    // One of those replies carries a value the program has not sent (a read
    // of the meter's password), so no sent frame can account for its tail.
    bool unknownValueAwaited = false;
    // The requests sent lately. While only the echo of a sent password is
    // awaited, a frame that echoes none of them, and whose checksum does not
    // show it sound, may be a garbled password frame.
    std::array<RequestKey, 8> recentRequests{};
    // The link ran without checksum digits: a frame without them is then no
    // sign of garbling.
    bool checksumOff = false;
    // The request whose wait the received text ended. While the meter's
    // password is awaited, a frame that does not echo it may be the password
    // reply with a wrong echo, whatever its checksum says.
    RequestKey answering{};
};

namespace SecretMask {

// The text with an asterisk in place of every character that may belong to
// a password: every code sent in a login or a password write, wherever it
// stands; the value field of each frame for register 24 or 42, wherever its
// header stands in a piece; the part of a frame cut at its start, or run
// into another frame, that a sent password frame accounts for; and, while
// such a reply is awaited, every part of a piece that does not begin as a
// trusted frame and the value of a frame whose checksum is wrong or missing.
// A trusted frame echoes the request the text answers while the meter's
// password is awaited; while only a sent password's echo is, it echoes a
// recent request or its checksum shows it sound. Two
// hexadecimal characters after a carriage return that cannot be shown to be
// the checksum of the frame before may also start the next piece: a
// character that either reading would mask is masked. Every other character
// stays as it was.
QString Masked(const QString& frames, const TraceSecrets& secrets);

// The letter and register at the start of a request, as the exchange reads
// them ("R 022" is register 22, "S 24.4 x" register 24).
struct RequestHeader {
    QChar letter;
    int registerNumber = -1;    // -1: no register field
    bool secret = false;        // register 24 or 42
    qsizetype valueStart = -1;  // where the value begins; -1 without a blank after the register
};
RequestHeader ReadRequestHeader(QStringView request);

// The letter and register of each frame at the start of `received` that
// came whole: a frame with a value, its carriage return and, unless the
// checksum is off, checksum digits that show it sound, each right after the
// one before. The scan stops at the first piece that is no such frame.
QVarLengthArray<RequestKey, 4> WholeFrames(QStringView received, bool checksumOff);

}  // namespace SecretMask
