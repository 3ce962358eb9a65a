#pragma once

#include <QString>
#include <functional>

namespace KD7M {

// The raw send and wait (TransmitCommand, WaitForReply: no echo test, no
// retries) inside the busy guard: waits as the checked exchange does until no
// other exchange holds the link, then holds it until the reply or the
// time-out, so that no other exchange can take this request's reply. True with
// the reply cut before its carriage return; false leaves `reply` as it was.
bool RawExchange(const QString& command, QString& reply);

// The same, where a reply that `answersAnother` takes for another request's (a
// late answer the meter still owed) is dropped and the reply awaited anew
// within this send: a new wait of the reply time-out, no new send. At most
// `mostDropped` replies are dropped, so that a meter that answers only other
// requests cannot hold the link for ever. False after a time-out, with `reply`
// as it was, or empty once a reply was dropped.
bool RawExchange(const QString& command, QString& reply,
                 const std::function<bool(const QString&)>& answersAnother, int mostDropped);

}  // namespace KD7M
