#pragma once

#include <QStringList>
#include <string>
#include <vector>

// On a busy machine the program's own thread can stall past its reply
// time-out even though the meter answered at once; the program then counts a
// failed wait and sends the same request again. Tests that are not about
// retries compare what these leave over, and check that every retry followed
// a counted failure (retryCount(...) == CommErrorCount).
namespace Retries {

// The requests with each repeat of the request before it folded into it.
std::vector<std::string> folded(const std::vector<std::string>& requests);

// How many requests repeat the one before them.
int retryCount(const std::vector<std::string>& requests);

// Trace lines (without their stamps) less each failed attempt: a request
// line followed by a line of a reply that was not received.
QStringList traceWithoutFailedAttempts(const QStringList& lines);

// The link's waits that ended without a reply so far, as its trace shows them.
int failedWaits();

// Whether the last sending of this request (as framed, e.g. "R 045") got its
// reply in time, as the link's trace shows it.
bool lastSendingAnswered(const QString& request);

}  // namespace Retries
