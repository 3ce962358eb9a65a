#include "tests/support/retries.h"

#include "link/comm_trace.h"

namespace Retries {

std::vector<std::string> folded(const std::vector<std::string>& requests) {
    std::vector<std::string> result;
    for (const std::string& r : requests)
        if (result.empty() || result.back() != r) result.push_back(r);
    return result;
}

int retryCount(const std::vector<std::string>& requests) {
    return static_cast<int>(requests.size() - folded(requests).size());
}

QStringList traceWithoutFailedAttempts(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        const bool failedWait = line.startsWith(Timer_wait::TraceBadResponse);
        if (failedWait && !kept.isEmpty() && kept.last().startsWith(Timer_wait::TraceRequest)) {
            kept.removeLast();
            continue;
        }
        kept << line;
    }
    return kept;
}

}  // namespace Retries
