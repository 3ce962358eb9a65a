#pragma once

#include <QString>

namespace KD7M {

// The raw send and wait (TransmitCommand, WaitForReply: no echo test, no
// retries) inside the busy guard: waits as the checked exchange does until no
// other exchange holds the link, then holds it until the reply or the
// time-out, so that no other exchange can take this request's reply. True with
// the reply cut before its carriage return; false leaves `reply` as it was.
bool RawExchange(const QString& command, QString& reply);

}  // namespace KD7M
