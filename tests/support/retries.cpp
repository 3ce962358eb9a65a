/*
 * Helpers that take the program's own time-out retries out of what a test compares. folded and
 * retryCount work on the requests the meter received, while traceWithoutFailedAttempts,
 * failedWaits and lastSendingAnswered work on trace lines, the last two reading the shared link
 * state directly.
 */
#include "tests/support/retries.h"

#include "link/comm_trace.h"
#include "link/link_state.h"

namespace Retries {

// A request is kept only when it differs from the last one kept, so {"A","A","B","A"} gives
// {"A","B","A"}: a repeat with another request between stays.
std::vector<std::string> folded(const std::vector<std::string>& requests) {
    std::vector<std::string> result;
    for (const std::string& r : requests)
        if (result.empty() || result.back() != r) result.push_back(r);
    return result;
}

int retryCount(const std::vector<std::string>& requests) {
    // Folding only drops entries, so the difference is never negative; {"A","A","A","B"} folds to
    // two and gives 2.
    return static_cast<int>(requests.size() - folded(requests).size());
}

QStringList traceWithoutFailedAttempts(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        const bool failedWait = line.startsWith(Timer_wait::TraceBadResponse);
        // The failed-wait line is dropped along with the request line just before it; a failed
        // wait with no request line before it stays.
        if (failedWait && !kept.isEmpty() && kept.last().startsWith(Timer_wait::TraceRequest)) {
            kept.removeLast();
            continue;
        }
        kept << line;
    }
    return kept;
}

int failedWaits() {
    const LinkState& link = KD7M::linkState();
    int n = 0;
    // Only the first CommTraceIndex entries count, and a line counts once however often the marker
    // occurs in it.
    for (int i = 0; i < link.CommTraceIndex; ++i)
        n += link.CommTrace[i].contains(Timer_wait::TraceBadResponse);
    return n;
}

bool lastSendingAnswered(const QString& request) {
    const LinkState& link = KD7M::linkState();
    bool answered = false;
    // Each line with this request overwrites the result, so only the last sending decides; a
    // request on the trace's last filled line counts as unanswered.
    for (int i = 0; i < link.CommTraceIndex; ++i)
        if (link.CommTrace[i].contains(Timer_wait::TraceRequest + request))
            answered =
                i + 1 < link.CommTraceIndex && link.CommTrace[i + 1].contains(Timer_wait::TraceResponse);
    return answered;
}

}  // namespace Retries
