#include "link/typed_requests.h"

#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "platform/prompts.h"

namespace TypedRequests {

QString refusal(const QString& requestStart, const QString& value) {
    // Checked with its closing carriage return, so that a value may not end in one either.
    if (!FrameChecks::IsSingleRequestText(value + u'\r'))
        return QStringLiteral(
            "The value may hold only plain characters: no line break, tab or other control character.");
    // The closing carriage return counts as one character of the request.
    const int room = FrameChecks::MaxFrameLength - int(requestStart.size()) - 1;
    if (value.size() > room)
        return QStringLiteral("The value is too long for the meter: it takes at most %1 characters.")
            .arg(room);
    return {};
}

bool fits(const QString& requestStart, const QString& value) {
    const QString reason = refusal(requestStart, value);
    if (reason.isEmpty()) return true;
    Prompts::message(reason, Prompts::Buttons::Ok, Prompts::Icon::Warning);
    return false;
}

bool write(const QString& requestStart, const QString& value, QString& reply) {
    reply.clear();
    if (!fits(requestStart, value)) return false;
    KD7M::SendCommandAndPause(requestStart + value + u'\r', reply);
    return true;
}

}  // namespace TypedRequests
