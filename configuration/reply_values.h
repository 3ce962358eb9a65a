#pragma once

#include <QString>

#include "link/kd7m.h"
#include "link/number_text.h"

// Reading the configuration window's requests and their replies. Character
// positions count from 1, as the reply "R 106 0" has its value at 7.
namespace ReplyValues {

// The checked exchange of one request (the carriage return is added here);
// a failed exchange leaves the reply empty.
inline QString ask(const QString& request, bool* answered = nullptr) {
    QString reply;
    const bool ok = KD7M::SendCommand(request + u'\r', reply);
    if (answered) *answered = ok;
    return reply;
}

// The reply text from character `from` on.
inline QString textFrom(const QString& reply, int from) { return reply.mid(from - 1); }

// The leading-number value of the reply from character `from` on.
inline double valueFrom(const QString& reply, int from) {
    return NumberText::leadingNumberValue(QStringView(reply).mid(from - 1));
}

// The leading-number value of characters `from` to `to` of the reply.
inline double valueBetween(const QString& reply, int from, int to) {
    return NumberText::leadingNumberValue(QStringView(reply).mid(from - 1, to - from + 1));
}

// The value from character `from`, rounded to a whole number, halves to even.
inline double wholeFrom(const QString& reply, int from) {
    return NumberText::roundHalfEven(valueFrom(reply, from));
}

}  // namespace ReplyValues
