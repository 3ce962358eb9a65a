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

}  // namespace Retries
