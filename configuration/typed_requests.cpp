/*
 * Checks a typed value before it goes to the meter. refusal explains why a value cannot go, and
 * write either shows that reason or sends the request start, the value and a carriage return.
 */
#include "configuration/typed_requests.h"

#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "platform/prompts.h"

namespace TypedRequests {

// An empty result means the value can be sent.
QString refusal(const QString& requestStart, const QString& value) {
    if (!FrameChecks::IsSingleRequestText(value))
        return QStringLiteral(
            "The value may hold only plain characters: no line break, tab or other control character.");
    // The closing carriage return counts as one character of the request.
    const int room = FrameChecks::MaxFrameLength - int(requestStart.size()) - 1;
    // For "S 025 ", room is MaxFrameLength minus 6 for the start, minus 1 for the carriage return.
    if (value.size() > room)
        return QStringLiteral("The value is too long for the meter: it takes at most %1 characters.")
            .arg(room);
    return {};
}

bool write(const QString& requestStart, const QString& value, QString& reply) {
    // Cleared first, so a refused write leaves the reply empty.
    reply.clear();
    const QString reason = refusal(requestStart, value);
    if (!reason.isEmpty()) {
        Prompts::message(reason, Prompts::Buttons::Ok, Prompts::Icon::Warning);
        return false;
    }
    KD7M::SendCommandAndPause(requestStart + value + u'\r', reply);
    // True means sent; callers still check the reply for emptiness.
    return true;
}

}  // namespace TypedRequests
